#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The per-user registry of Ulmavex: a small tree of keys that hold subkeys and
// named string values, playing the part of HKEY_CURRENT_USER on a Windows
// desktop. Keys are addressed by backslash-separated paths such as
// "Software\Ulmavex\Options". Key and value names compare case-insensitively
// and keep the spelling they were created with.
//
// The whole tree lives in one UTF-8 text file laid out like a .reg export:
//
//     Ulmavex Registry Version 1.00
//
//     [Software]
//
//     [Software\Ulmavex]
//
//     [Software\Ulmavex\Options]
//     "left"="328"
//     "note"="C:\\Temp\\\"x\""
//     "count"=dword:00000001
//
// Every key has its own section, parents before children. A string value is
// "name"="text" with backslash and double quote escaped as \\ and \", and
// carriage return and line feed as \r and \n so that a value stays on one
// line; "@" stands for the unnamed value. A value of any other type (dword:,
// hex:, hex(2): and so on, continued over following lines by a trailing
// backslash) is kept exactly as written, but reading it as a string fails.
// Blank lines and lines starting with ";" are ignored; so is every other
// line the reader does not know (a "# note", a stray word, a section whose
// name is not a key path and everything in it), and all of them are kept as
// they stand, in their place, when the file is written again: a change only
// rewrites or adds the lines of the keys and values it makes.
//
// A file that does not begin with the header line is not a registry file,
// and neither is anything that is not a regular file (a FIFO, a device, a
// folder), a symbolic link to one or to nothing, or a file that cannot be
// read: it reads as an empty registry and is never written, so every change
// fails. A link to a registry file is read and written at its end and stays
// a link.
//
// Each operation reads the file afresh and, when it changes something, writes
// it back whole; nothing stays open between operations, and an operation that
// changes nothing writes nothing. Writes go through a new file beside the old
// one that takes the old one's name only once it is complete, so a crash or a
// full disk leaves either the old or the new file; no existing file is opened
// for writing. Read-modify-write runs under a lock file beside the registry,
// so two copies of the program saving at once do not lose each other's
// changes. Failures are reported as return values; nothing here throws.
class Registry {
public:
    // The registry of the current user, in DefaultFilePath().
    Registry();
    // A registry kept in the given file.
    explicit Registry(QString filePath);

    // $XDG_CONFIG_HOME/ulmavex/registry.reg, where XDG_CONFIG_HOME falls back
    // to $HOME/.config when it is unset, empty or not an absolute path.
    static QString DefaultFilePath();

    const QString& FilePath() const { return filePath_; }

    // Opens the key, creating it and any missing parent keys; a new key is
    // written to the file at once. True when the key exists afterwards; false
    // for an invalid path, when the file is not a registry file, or when the
    // file or its folder cannot be written.
    bool OpenOrCreateKey(QStringView keyPath);

    // True when the key exists.
    bool KeyExists(QStringView keyPath) const;

    // The text of a string value; nothing when the key or the value is missing
    // or the value is not a string. An empty name reads the unnamed value.
    std::optional<QString> ReadString(QStringView keyPath, QStringView name) const;

    // Sets a string value in an existing key, replacing a value of the same
    // name (of any type; its spelling is kept). False when the key does not
    // exist, the path is invalid, or the file is not a registry file or
    // cannot be written.
    bool WriteString(QStringView keyPath, QStringView name, const QString& value);

private:
    QString filePath_;
};

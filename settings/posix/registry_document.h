#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The text of a registry file, kept line for line as it was read, with the
// keys and values found in it (the layout is described in registry.h).
//
// Only the lines that hold a key's section header or one of its values belong
// to the program. Everything else stays exactly as it stands, in its place,
// byte for byte: blank lines and comments, lines that do not read as a value,
// lines that are not UTF-8, and whole sections whose name is not a valid key
// path. A change rewrites the one line of the value it sets, or adds lines
// for what is new: a value at the end of its key's last section, a key's
// section after the sections of its parent and the parent's other subkeys.
class RegistryDocument {
public:
    // Splits "Software\Ulmavex" into its key names. Nothing for an empty path,
    // an empty name (a leading, trailing or doubled backslash), a name holding
    // a control character (it could not stay on its section line) or a path
    // nested deeper than the 512 levels a Windows registry allows.
    static std::optional<QList<QStringView>> SplitKeyPath(QStringView path);

    // The text of a new file: the header line and nothing else.
    RegistryDocument();

    // The document held by a file's bytes. Nothing when they do not start with
    // the header line (after an optional UTF-8 byte order mark): such a file
    // is not a registry file at all.
    static std::optional<RegistryDocument> FromBytes(const QByteArray& bytes);

    // The file's bytes: what was read, with the changes made since.
    QByteArray ToBytes() const;

    bool KeyExists(const QList<QStringView>& names) const;

    // The text of a string value; nothing when the key or the value is missing
    // or the value is not a string. An empty name reads the unnamed value.
    std::optional<QString> ReadString(const QList<QStringView>& names, QStringView name) const;

    // Creates the key and any missing parent keys, each with its own section.
    // True when at least one key was added.
    bool CreateKey(const QList<QStringView>& names);

    // Sets a string value, replacing a value of the same name (of any type;
    // its spelling is kept). Nothing when the key does not exist; otherwise
    // whether the text changed.
    std::optional<bool> WriteString(const QList<QStringView>& names, QStringView name, const QString& value);

private:
    struct Value {
        QString name;
        // A string value holds its text in data; a value of another type is
        // only ever kept or replaced as a whole, so its text is not needed.
        bool isString = true;
        QString data;
        qsizetype line = 0;      // the line the value starts on
        qsizetype lineCount = 1; // with the continuation lines of a long value
    };

    struct Key {
        QString name;
        std::vector<Value> values;
        std::vector<Key> subkeys;
        // The header line of the key's first section; -1 when the key has
        // none of its own and exists only as the parent of a section's key.
        qsizetype firstHeader = -1;
        // The line just past the last line of the key's last section that is
        // neither blank nor a comment (the header at least): where a new
        // value goes. -1 when the key has no section.
        qsizetype contentEnd = -1;
    };

    // Builds the tree of keys from the lines.
    void Index();

    const Key* FindKey(const QList<QStringView>& names) const;
    // The key's path as spelled in the document; names past the last
    // existing key are taken as given.
    QString SpelledPath(const QList<QStringView>& names) const;
    // Where text added at the end of the file goes: before the empty line
    // that follows the last line break.
    qsizetype EndOfText() const;
    void InsertLines(qsizetype at, const QList<QString>& texts);
    QByteArray Encoded(const QString& text) const;

    // Each line without its line feed; a carriage return before it (a file
    // written on Windows) stays part of the line, and so does the byte order
    // mark of the first line.
    QList<QByteArray> lines_;
    // Whether the header line ends with a carriage return: new lines then end
    // the same way.
    bool crlf_ = false;
    Key root_;
};

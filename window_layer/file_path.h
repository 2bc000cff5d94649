#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>

class QUrl;

// A path as the file system holds it: bytes. A Linux name is any bytes but
// "/" and NUL, and names that came from Windows systems, old archives and
// disks are often windows-1251 or Latin-1 rather than UTF-8. Qt reads a path
// as UTF-8 and shows every byte it cannot read as U+FFFD, so two different
// files can show the same text, and the text of one names the other. Paths
// therefore travel as bytes from where they come in (the command line, a
// drop, a file dialog) to the engine; the text is only for showing.
class FilePath {
public:
    FilePath() = default;
    explicit FilePath(QByteArray bytes) : bytes_(std::move(bytes)) {}
    static FilePath FromNative(const std::string& bytes) { return FilePath(QByteArray::fromStdString(bytes)); }
    // The path a typed text names: its UTF-8.
    static FilePath FromText(const QString& text);

    const QByteArray& Bytes() const { return bytes_; }
    std::string Native() const { return bytes_.toStdString(); }
    // The text shown for the path, as Qt's file dialogs show it.
    QString Shown() const;

    bool IsEmpty() const { return bytes_.isEmpty(); }
    // Whether the path starts from a root: "/" on POSIX systems; a drive's
    // root ("C:/", "C:\\") or a share ("//server") on Windows.
    bool IsAbsolute() const;
    // The folder the path names a file in: everything before its last
    // separator (the root itself for a file in a root, empty for a bare
    // name).
    FilePath Folder() const;
    // The path without separators at its end; a root keeps its own ("/",
    // "C:/").
    FilePath WithoutTrailingSeparators() const;

    bool operator==(const FilePath&) const = default;

private:
    QByteArray bytes_;
};

// The process's working folder.
FilePath WorkingFolder();

// `path` as an absolute path: a relative one is taken from the working
// folder.
FilePath AbsolutePath(const FilePath& path);

// `path` as it names a file from `folder`: a relative one is taken from
// there, an absolute one is kept.
FilePath PathFrom(const FilePath& folder, const FilePath& path);

// The local path of a file: URL. QUrl::toLocalFile reads the decoded bytes
// as UTF-8 and loses what is not; here they are taken as they are. A host
// gives "//host/path", as QUrl::toLocalFile does.
FilePath LocalPathOf(const QUrl& url);

// Whether the path names a folder (following symbolic links).
bool IsFolder(const FilePath& path);

// Whether the path's last name is in its folder at all: a dangling symbolic
// link is a name in the folder all the same.
bool NameExists(const FilePath& path);

// What a path chosen in a dialog, which the dialog gives as text, stands for
// on disk.
struct ChosenPath {
    FilePath path;
    // When not empty, the choice stands for no one file: this shown path ends
    // in a name that several entries of its folder show as, and `path` is
    // empty.
    QString ambiguous;
};

// The bytes of the path a dialog shows as `shown`. A name in it that holds no
// U+FFFD is its UTF-8. A name with U+FFFD is taken, in this order:
// - from `offered`, the path the dialog was opened on, when the path so far
//   is the offered one and the offered name there shows the same;
// - from the folder's entries: the one entry that shows the same;
//   several make the choice ambiguous;
// - for the last name, from `offered` when its last name shows the same (the
//   offered name kept in another folder);
// - else as typed, in UTF-8: it names no file there, and opening it fails as
//   for any missing file.
// On Windows a name is UTF-16 and its text is exact: the path is the text's
// UTF-8.
ChosenPath ResolveShownPath(const QString& shown, const FilePath& offered);

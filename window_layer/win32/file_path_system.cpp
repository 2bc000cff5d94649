// Paths on Windows: UTF-16 names, which Qt gives exactly, carried as UTF-8
// (the engine's form); "/" or "\" between names, a drive ("C:") or a share
// ("//server/share") at the start.
#include "file_path.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <windows.h>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the root at the start of `bytes`: 3 for "C:/", 2 for "//"
// (a share's name follows), 0 for none.
qsizetype RootLength(const QByteArray& bytes)
{
    if (bytes.size() >= 3 && IsDriveLetter(bytes[0]) && bytes[1] == ':' && IsSeparator(bytes[2]))
        return 3;
    if (bytes.size() >= 2 && IsSeparator(bytes[0]) && IsSeparator(bytes[1]))
        return 2;
    return 0;
}

qsizetype LastSeparator(const QByteArray& bytes)
{
    return std::max(bytes.lastIndexOf('/'), bytes.lastIndexOf('\\'));
}

} // namespace

// QFile::encodeName would give the ANSI code page, which turns every
// character it lacks into "?".
FilePath FilePath::FromText(const QString& text)
{
    return FilePath(text.toUtf8());
}

QString FilePath::Shown() const
{
    return QString::fromUtf8(bytes_);
}

bool FilePath::IsAbsolute() const
{
    return RootLength(bytes_) > 0;
}

FilePath FilePath::Folder() const
{
    const qsizetype separator = LastSeparator(bytes_);
    if (separator < 0)
        return {};
    // "C:/a.txt" is in "C:/", not in "C:", which is the drive's current
    // folder.
    const qsizetype root = RootLength(bytes_);
    return FilePath(bytes_.left(root == 3 && separator < root ? root : separator));
}

FilePath FilePath::WithoutTrailingSeparators() const
{
    QByteArray bytes = bytes_;
    const qsizetype root = std::max<qsizetype>(RootLength(bytes), 1);
    while (bytes.size() > root && IsSeparator(bytes.back()))
        bytes.chop(1);
    return FilePath(bytes);
}

FilePath WorkingFolder()
{
    return FilePath::FromText(QDir::currentPath());
}

FilePath LocalPathOf(const QUrl& url)
{
    // Windows names are text: the URL's own reading loses nothing.
    return FilePath::FromText(url.toLocalFile());
}

bool IsFolder(const FilePath& path)
{
    return !path.IsEmpty() && QFileInfo(path.Shown()).isDir();
}

bool NameExists(const FilePath& path)
{
    if (path.IsEmpty())
        return false;
    // The attributes of the name itself: a link is not followed.
    const std::wstring wide = path.Shown().toStdWString();
    return ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

ChosenPath ResolveShownPath(const QString& shown, const FilePath&)
{
    return {FilePath::FromText(shown), {}};
}

// Paths on POSIX systems: any bytes but "/" and NUL in a name, "/" between
// names.
#include "file_path.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {

// The names in `folder` that show as `name`.
QList<QByteArray> EntriesShownAs(const QByteArray& folder, const QString& name)
{
    // A folder that cannot be opened gives an empty list, which ResolveShownPath handles like a
    // folder with no match.
    QList<QByteArray> entries;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName != "." && entryName != ".." && QFile::decodeName(entryName) == name)
            entries.append(entryName);
    }
    ::closedir(dir);
    return entries;
}

} // namespace

FilePath FilePath::FromText(const QString& text)
{
    return FilePath(QFile::encodeName(text));
}

QString FilePath::Shown() const
{
    return QFile::decodeName(bytes_);
}

bool FilePath::IsAbsolute() const
{
    return bytes_.startsWith('/');
}

FilePath FilePath::Folder() const
{
    // "/a/b" gives "/a", "/a" gives "/", and "a" gives an empty path.
    const qsizetype slash = bytes_.lastIndexOf('/');
    if (slash < 0)
        return {};
    return FilePath(slash == 0 ? QByteArray("/") : bytes_.left(slash));
}

FilePath FilePath::WithoutTrailingSeparators() const
{
    QByteArray bytes = bytes_;
    // The size check keeps a lone "/" from being cut to nothing: "/a//" becomes "/a", and "//"
    // becomes "/".
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    return FilePath(bytes);
}

FilePath WorkingFolder()
{
    // With an error code current_path does not throw; on failure the result is an empty path.
    std::error_code error;
    return FilePath(QByteArray::fromStdString(std::filesystem::current_path(error).native()));
}

FilePath LocalPathOf(const QUrl& url)
{
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing, and "%FF" becomes the
    // single byte FF without a UTF-8 reading.
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!url.host().isEmpty())
        path = "//" + url.host().toUtf8() + path;
    return FilePath(path);
}

bool IsFolder(const FilePath& path)
{
    struct stat status {};
    return !path.IsEmpty() && ::stat(path.Bytes().constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool NameExists(const FilePath& path)
{
    struct stat status {};
    return !path.IsEmpty() && ::lstat(path.Bytes().constData(), &status) == 0;
}

// Settles the path name by name, since a lookup needs the real bytes of the folder before it. With
// "/d/" and the byte FF offered, and the same path shown, the names are "", "d" and U+FFFD; the
// last takes FF from `offered` without reading the folder.
ChosenPath ResolveShownPath(const QString& shown, const FilePath& offered)
{
    const QStringList names = shown.split(QLatin1Char('/'));
    // An empty `offered` splits into one empty name, which cannot match a name holding U+FFFD.
    const QList<QByteArray> offeredNames = offered.Bytes().split('/');
    QByteArray path;
    bool onOffered = true; // the path so far is the offered one
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        QByteArray bytes = QFile::encodeName(name);
        // Once one name differs this stays false, so a later name that happens to match is not
        // taken for the same place.
        onOffered = onOffered && i < offeredNames.size() && QFile::decodeName(offeredNames[i]) == name;
        if (name.contains(QChar::ReplacementCharacter)) {
            if (onOffered) {
                bytes = offeredNames[i];
            } else {
                // Only the first name of an absolute path is empty: the
                // folder of the second is the root.
                const QByteArray folder = i == 0 ? QByteArray(".") : path.isEmpty() ? QByteArray("/") : path;
                const QList<QByteArray> entries = EntriesShownAs(folder, name);
                if (entries.size() > 1)
                    return {{}, names.mid(0, i + 1).join(QLatin1Char('/'))};
                // With no match on disk, the offered last name serves for a file not yet in this
                // folder; otherwise `bytes` keeps the typed UTF-8.
                if (entries.size() == 1)
                    bytes = entries.front();
                else if (i + 1 == names.size() && !offeredNames.isEmpty() &&
                         QFile::decodeName(offeredNames.back()) == name)
                    bytes = offeredNames.back();
            }
        }
        // The empty first name of "/a" adds no bytes, and the separator before "a" restores the
        // root.
        if (i > 0)
            path += '/';
        path += bytes;
    }
    return {FilePath(path), {}};
}

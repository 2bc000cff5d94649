// Windows paths: drives, shares and both separators, file: URLs, and names
// beyond the ANSI code page, which travel as UTF-8.
#include "file_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Checks how paths held as UTF-8 bytes are taken apart, built from URLs and relative names, and
// looked up on disk. The first two tests compare bytes, so a separator must come back as it was
// written; the last creates a real file and folder through Qt and expects the path functions to
// find them.
TEST(FilePath, ReadsDrivesSharesAndBothSeparators)
{
    // A drive root keeps its separator, so C:/a.txt gives C:/ as its folder. Folder cuts at the
    // last separator only, turning C:/a/b// into C:/a/b/, while trimming removes both. C:a.txt has
    // a drive but no separator after it, so it is not absolute.
    const struct {
        QByteArray path;
        bool absolute;
        QByteArray folder;
        QByteArray trimmed;
    } cases[] = {
        {"C:/a/b.txt", true, "C:/a", "C:/a/b.txt"},
        {"C:\\a\\b.txt", true, "C:\\a", "C:\\a\\b.txt"},
        {"C:/a.txt", true, "C:/", "C:/a.txt"},
        {"c:\\a.txt", true, "c:\\", "c:\\a.txt"},
        {"C:/", true, "C:/", "C:/"},
        {"C:/a/b//", true, "C:/a/b/", "C:/a/b"},
        {"//server/share/a.txt", true, "//server/share", "//server/share/a.txt"},
        {"\\\\server\\share\\a.txt", true, "\\\\server\\share", "\\\\server\\share\\a.txt"},
        {"C:a.txt", false, "", "C:a.txt"},
        {"a/b.txt", false, "a", "a/b.txt"},
        {"b.txt", false, "", "b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const FilePath path(c.path);
        EXPECT_EQ(path.IsAbsolute(), c.absolute);
        EXPECT_EQ(path.Folder(), FilePath(c.folder));
        EXPECT_EQ(path.WithoutTrailingSeparators(), FilePath(c.trimmed));
    }
}

TEST(FilePath, UrlsAndRelativeNamesGiveFullPaths)
{
    EXPECT_EQ(LocalPathOf(QUrl::fromEncoded("file:///C:/tmp/%D0%BE%D1%82%D1%87%D1%91%D1%82%20b.txt")),
        FilePath("C:/tmp/\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82 b.txt"));
    EXPECT_EQ(LocalPathOf(QUrl::fromEncoded("file://server/share/a.txt")), FilePath("//server/share/a.txt"));
    EXPECT_EQ(WorkingFolder(), FilePath::FromText(QDir::currentPath()));
    EXPECT_TRUE(WorkingFolder().IsAbsolute());
    EXPECT_EQ(AbsolutePath(FilePath("a.txt")), FilePath(WorkingFolder().Bytes() + "/a.txt"));
    // A path that is already absolute comes back unchanged, backslash included.
    EXPECT_EQ(AbsolutePath(FilePath("D:\\x.txt")), FilePath("D:\\x.txt"));
}

// A name no ANSI code page holds all of: the system's own calls are used.
TEST(FilePath, FindsNamesOutsideTheCodePage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("Отчёт ∑ 漢.txt");
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Папка")));

    // No path is offered, so the entry must be found from the text alone.
    const FilePath shownFile = ResolveShownPath(folder.filePath(name), {}).path;
    EXPECT_EQ(shownFile, FilePath(folder.filePath(name).toUtf8()));
    EXPECT_TRUE(NameExists(shownFile));
    EXPECT_FALSE(IsFolder(shownFile));
    const FilePath sub = FilePath::FromText(folder.filePath(QStringLiteral("Папка")));
    EXPECT_TRUE(NameExists(sub));
    EXPECT_TRUE(IsFolder(sub));
    EXPECT_FALSE(NameExists(FilePath::FromText(folder.filePath(QStringLiteral("нет.txt")))));
    // The empty path must not be taken for the working folder, which does exist.
    EXPECT_FALSE(NameExists(FilePath()));
}

} // namespace

#include "wide_path.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

// UTF-8 paths as the Win32 calls get them.

namespace {

TEST(WidePath, PathsReachWindowsInTheVerbatimForm)
{
    const struct {
        std::string path;
        std::wstring system;
    } cases[] = {
        {"C:\\dir\\file.txt", L"\\\\?\\C:\\dir\\file.txt"},
        {"C:/dir/./sub/../file.txt", L"\\\\?\\C:\\dir\\file.txt"},
        {"C:\\Документы\\Отчёт.doc", L"\\\\?\\C:\\\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B\\"
                                     L"\u041E\u0442\u0447\u0451\u0442.doc"},
        {"\\\\server\\share\\doc.txt", L"\\\\?\\UNC\\server\\share\\doc.txt"},
        {"\\\\?\\C:\\as\\it\\is", L"\\\\?\\C:\\as\\it\\is"},
    };
    // Windows takes a path in this form literally, so slashes, "." and ".." must be resolved
    // before the prefix is added: in the second case "sub/.." cancels out and "./" disappears. A
    // path that already has the prefix passes unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        int error = 0;
        const auto system = SystemPath(c.path, error);
        ASSERT_TRUE(system) << error;
        EXPECT_EQ(*system, c.system);
    }
    int error = 0;
    // The byte FF never occurs in UTF-8. The path is refused with an error code rather than
    // converted with a substitute character, which would name another file.
    EXPECT_FALSE(SystemPath("C:\\bad\xFF.txt", error));
    EXPECT_EQ(error, ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_FALSE(SystemPath("", error));
}

TEST(WidePath, FolderNameAndNtForms)
{
    const struct {
        std::wstring path, folder, name;
    } cases[] = {
        {L"\\\\?\\C:\\dir\\file.txt", L"\\\\?\\C:\\dir", L"file.txt"},
        // A root keeps its separator: without it the path names the volume.
        {L"\\\\?\\C:\\file.txt", L"\\\\?\\C:\\", L"file.txt"},
        {L"\\\\?\\UNC\\server\\share\\file.txt", L"\\\\?\\UNC\\server\\share\\", L"file.txt"},
        {L"\\\\?\\UNC\\server\\share\\dir\\file.txt", L"\\\\?\\UNC\\server\\share\\dir", L"file.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderPart(c.path), c.folder);
        EXPECT_EQ(NamePart(c.path), c.name);
    }
    // Only the second character changes, from a backslash to a question mark; the rest is kept,
    // for drives and shares alike.
    EXPECT_EQ(NtPathOf(L"\\\\?\\C:\\dir\\file.txt"), L"\\??\\C:\\dir\\file.txt");
    EXPECT_EQ(NtPathOf(L"\\\\?\\UNC\\server\\share\\f"), L"\\??\\UNC\\server\\share\\f");
}

} // namespace

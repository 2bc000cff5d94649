/*
 * Calls WipeFile on real files and checks the message box, the result line, the bytes left on disk
 * and how far the keystream has advanced. RecordingCalls logs the engine's file calls for as long
 * as it lives and can make a chosen one fail, so it is created before the wipe and anew for each
 * case. Its beforeDelete hook and window.onYield let a test act in the middle of a wipe. KeyState
 * is global: tests that look at it set it first, then recompute the expected pattern from it or
 * check that a refused wipe left it alone.
 */
#include "fake_main_window.h"
#include "keystream.h"
#include "recording_calls.h"
#include "shared_state.h"
#include "test_files.h"
#include "texts.h"
#include "windows_files.h"
#include "wipe.h"
#include "wipe_patterns.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

// The wipe through the Win32 layer: one handle that nobody else can delete,
// rename or replace, every pass flushed, the deletion through the same handle.

namespace {

using Box = FakeMainWindow::Box;

class WindowsWipe : public ::testing::Test {
protected:
    TempDir dir;
    FakeMainWindow window;
};

TEST_F(WindowsWipe, OverwritesFiveTimesEachFlushedThenDeletesThroughTheHandle)
{
    // An empty file, one byte, exactly one pattern of 102400 bytes, and 250000 bytes, which end
    // inside the third pattern.
    for (std::int64_t size : {0, 1, 102400, 250000}) {
        SCOPED_TRACE(size);
        window = FakeMainWindow();
        const std::string path = dir / "victim.dat";
        WriteBytes(path, SampleBytes(static_cast<std::size_t>(size)));
        RecordingCalls calls;
        std::string lastContents;
        // Read under the name it has by then: the random one it was renamed to.
        calls.beforeDelete = [&] {
            // The seven characters of "rename " are cut off and the last such entry wins; without
            // a rename the file still has its first name.
            std::string name = "victim.dat";
            for (const std::string& entry : calls.log) {
                if (entry.rfind("rename ", 0) == 0)
                    name = entry.substr(7);
            }
            lastContents = ReadShared(dir / name);
        };
        FoldPassword("any");
        const double start = KeyState;

        WipeFile(window, path);

        EXPECT_TRUE(window.boxes.empty());
        EXPECT_FALSE(std::filesystem::exists(PathOf(path)));
        EXPECT_EQ(window.result, "Готово");
        EXPECT_EQ(window.status, "Удаление файла victim.dat\rРазмер: " + std::to_string(size / 1024) + " КБ.");
        EXPECT_EQ(window.repaints, 5);
        // The division comes first and drops the remainder: a file of one byte gives 0, and one of
        // two and a half blocks would give 10, not 12.
        EXPECT_EQ(window.progressMaxHistory, std::vector<std::int64_t>(5, size / BlockSize * 5));
        // The amount drawn does not depend on the size: the empty file uses up as much keystream
        // as the largest.
        EXPECT_EQ(KeyState, StateAfter(start, 5 * BlockSize)) << "draws 5 x BlockSize bytes";
        const std::string fifth = Pattern(start, 5);
        // The pattern starts afresh every 102400 bytes instead of running on, so 250000 bytes hold
        // it twice and then its first 45200 bytes.
        std::string expected;
        while (static_cast<std::int64_t>(expected.size()) < size)
            expected += fifth;
        expected.resize(static_cast<std::size_t>(size));
        EXPECT_TRUE(lastContents == expected) << "last content is the fifth pattern";

        // One open; every pass flushed before the next and before the
        // deletion, which renames the open file to a random name of its own
        // length and marks it: no name is looked up again.
        std::string renamed;
        for (const std::string& entry : calls.log) {
            if (entry.rfind("rename ", 0) == 0)
                renamed = entry.substr(7);
        }
        EXPECT_EQ(renamed.size(), std::string("victim.dat").size()) << renamed;
        EXPECT_EQ(renamed.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << renamed;
        std::vector<std::string> order = {"open"};
        for (int i = 0; i < 5; ++i)
            order.insert(order.end(), {"write", "flush"});
        order.insert(order.end(), {"rename " + renamed, "delete"});
        // With nothing to write, the five flushes stand next to each other and collapse into one
        // entry; the count below still demands all five.
        if (size == 0)
            order = {"open", "flush", "rename " + renamed, "delete"};
        EXPECT_EQ(calls.Collapsed(), order);
        EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "flush"), 5);
        EXPECT_TRUE(dir.Names().empty());
    }
}

TEST_F(WindowsWipe, RefusesAFileWithASecondName)
{
    const std::string data = SampleBytes(150000);
    WriteBytes(dir / "shared", data);
    ASSERT_TRUE(::CreateHardLinkW(Wide(dir / "other-name").c_str(), Wide(dir / "shared").c_str(), nullptr));
    // An arbitrary state: finding it unchanged afterwards shows that the refusal came before the
    // first draw.
    KeyState = 0.25;
    WipeFile(window, dir / "shared");
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, "Ошибка!\rФайл shared имеет другие имена (жесткие ссылки).\r"
                                                           "Перезапись уничтожила бы его и под ними, поэтому он не "
                                                           "изменен."}}));
    EXPECT_EQ(KeyState, 0.25) << "nothing drawn";
    EXPECT_TRUE(ReadBytes(dir / "shared") == data);
    EXPECT_TRUE(ReadBytes(dir / "other-name") == data);
}

TEST_F(WindowsWipe, AFileThatGainsAnotherNameDuringTheWipeIsOverwrittenAndKept)
{
    const std::string path = dir / "f.bin";
    const std::string second = dir / "second-name";
    // Under the name the file has at that moment: just before the mark it is
    // the random one the removal gave it.
    RecordingCalls* recording = nullptr;
    // The hook is written before the recorder of a case exists, so it goes through the pointer,
    // which must be set before WipeFile runs.
    auto link = [&] {
        std::string name = "f.bin";
        for (const std::string& entry : recording->log) {
            if (entry.rfind("rename ", 0) == 0)
                name = entry.substr(7);
        }
        EXPECT_TRUE(::CreateHardLinkW(Wide(second).c_str(), Wide(dir / name).c_str(), nullptr));
    };
    const struct {
        const char* name;
        int atYield;     // 0: not during the passes
        bool beforeMark; // just before the file is marked for deletion
    } cases[] = {
        {"during the passes", 3, false},
        {"just before the deletion", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = FakeMainWindow();
        WriteBytes(path, SampleBytes(204800));
        RecordingCalls calls;
        recording = &calls;
        window.onYield = [&](int n) {
            if (n == c.atYield)
                link();
        };
        if (c.beforeMark)
            calls.beforeDelete = link;
        KeyState = 0.5;
        WipeFile(window, path);
        // A link made just before the mark comes too late for a check made ahead of it, so this
        // outcome needs the links looked at again after the mark.
        EXPECT_EQ(window.boxes,
            (std::vector<Box>{{Box::Error, "Ошибка!\rФайл f.bin перезаписан, но не удален:\r"
                                           "во время удаления у него появилось другое имя (жесткая ссылка)."}}));
        EXPECT_EQ(window.result, "Ошибка");
        const std::string fifth = Pattern(0.5, 5);
        // The file is two patterns long. In the second case it had its random name when the link
        // appeared, so finding it at the old path shows that the renaming was undone.
        EXPECT_TRUE(ReadBytes(path) == fifth + fifth) << "overwritten five times, the name kept";
        EXPECT_TRUE(ReadBytes(second) == fifth + fifth);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"f.bin", "second-name"}));
        std::filesystem::remove(PathOf(path));
        std::filesystem::remove(PathOf(second));
    }
}

TEST_F(WindowsWipe, NobodyCanMoveReplaceOrDeleteTheFileDuringTheWipe)
{
    const std::string path = dir / "notes.txt";
    WriteBytes(path, SampleBytes(204800));
    const std::string newVersion = SampleBytes(1000, 7);
    WriteBytes(dir / "notes.new", newVersion);
    window.onYield = [&](int n) {
        // The attempts are made once, while the wipe's handle is open. Moving, replacing and
        // deleting need delete access, which Windows refuses as long as an open handle does not
        // share it.
        if (n != 2)
            return;
        // An editor saving, a user renaming, a program deleting.
        EXPECT_FALSE(::MoveFileExW(Wide(dir / "notes.new").c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_FALSE(::MoveFileExW(Wide(path).c_str(), Wide(dir / "moved.txt").c_str(), 0));
        EXPECT_FALSE(::DeleteFileW(Wide(path).c_str()));
    };
    WipeFile(window, path);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(window.result, "Готово");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"notes.new"});
    EXPECT_TRUE(ReadBytes(dir / "notes.new") == newVersion);
}

TEST_F(WindowsWipe, AFileThatCannotBeOpenedForWritingIsReportedAndKept)
{
    const std::string path = dir / "f.bin";
    const std::string data = SampleBytes(150000);
    // A handle that does not share writing or deletion makes another open that asks for that right
    // fail. The first case has no other handle and relies on the file attribute.
    const struct {
        const char* name;
        std::function<void()> setUp, tearDown;
        DWORD access, share; // another program's open, when access is not 0
    } cases[] = {
        {"read-only", [&] { ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY); },
            [&] { ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL); }, 0, 0},
        {"open elsewhere without write sharing", [] {}, [] {}, GENERIC_READ, FILE_SHARE_READ},
        {"open elsewhere without delete sharing", [] {}, [] {}, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = FakeMainWindow();
        // Set beforehand, so that a line left alone can be told from one that was cleared or
        // rewritten.
        window.result = "Готово";
        WriteBytes(path, data);
        c.setUp();
        KeyState = 0.25;
        {
            // The block closes the other program's handle before the contents are compared and the
            // file is written again.
            std::optional<HeldFile> other;
            if (c.access != 0)
                other.emplace(path, c.access, c.share);
            WipeFile(window, path);
        }
        c.tearDown();
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotWipe(path)}}));
        EXPECT_EQ(KeyState, 0.25) << "nothing drawn";
        EXPECT_EQ(window.result, "Готово") << "the result line is left as it was";
        EXPECT_TRUE(ReadBytes(path) == data);
    }
}

TEST_F(WindowsWipe, WhatIsNoFileIsReported)
{
    std::filesystem::create_directory(PathOf(dir / "folder"));
    for (const std::string& path : {dir / "missing.txt", dir / "folder", dir / "folder\\"}) {
        SCOPED_TRACE(path);
        window = FakeMainWindow();
        KeyState = 0.25;
        WipeFile(window, path);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotWipe(path)}}));
        EXPECT_EQ(KeyState, 0.25) << "nothing drawn";
    }
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(dir / "folder")));
}

TEST_F(WindowsWipe, FailuresLeaveTheFileInPlace)
{
    const struct {
        const char* name;
        // Which call of its kind fails, counted over the whole wipe. 300000 bytes take three
        // writes a pass, so the first two passes use up six and the seventh opens pass 3; with one
        // flush a pass, the second belongs to pass 2.
        int failWrite, failFlush, failDelete;
    } cases[] = {
        {"write on pass 3", 7, 0, 0},
        {"flush of pass 2", 0, 2, 0},
        {"the deletion", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = FakeMainWindow();
        const std::string path = dir / "f.bin";
        WriteBytes(path, SampleBytes(300000));
        RecordingCalls calls;
        calls.failWrite = c.failWrite;
        calls.failFlush = c.failFlush;
        calls.failDelete = c.failDelete;
        calls.failWith = c.failDelete ? ERROR_ACCESS_DENIED : ERROR_IO_DEVICE;
        WipeFile(window, path);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotWipe(path)}}));
        EXPECT_EQ(window.result, "");
        // The deletion fails after the renaming, so the size can be read at the old path only if
        // the name was put back.
        EXPECT_EQ(std::filesystem::file_size(PathOf(path)), 300000u);
    }
}

TEST_F(WindowsWipe, CyrillicNamesInPathsBeyond260Characters)
{
    // Folders nested past MAX_PATH; the engine adds the \\?\ prefix itself.
    std::string folder = dir / "Папка";
    // Made while the path is still that of the top folder, and before the first ASSERT, so the
    // whole tree goes even if the test stops early.
    const LongTree removed(folder);
    while (Wide(folder).size() < 300)
        folder += "\\вложенная папка";
    ASSERT_TRUE(CreateFolders(folder));
    const std::string path = folder + "\\Секретный отчёт.doc";
    ASSERT_GT(Wide(path).size(), static_cast<std::size_t>(MAX_PATH));
    const HANDLE file = ::CreateFileW(Verbatim(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ::WriteFile(file, "secret", 6, &n, nullptr);
    ::CloseHandle(file);

    WipeFile(window, path);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(window.status, "Удаление файла Секретный отчёт.doc\rРазмер: 0 КБ.");
    EXPECT_EQ(window.result, "Готово");
    EXPECT_EQ(AttributesOf(path), INVALID_FILE_ATTRIBUTES);
    // File not found, rather than path not found, means that the folders above are still there.
    // The error code has to be read before another Win32 call replaces it.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace

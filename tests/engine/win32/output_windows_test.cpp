/*
 * Runs whole encryptions on real files in a temporary folder, then checks the folder, the log of
 * Win32 calls and the message boxes. A test can step into a run in two ways: window.onYield calls
 * back while the work goes on, and RecordingCalls orders a failure or runs code just before the
 * rename. The log belongs to one RecordingCalls object, which replaces the system calls while it
 * lives, so a loop makes a new one for each case. Tests that check boxes or yields case by case
 * also clear or replace the window first, or the records of the last case would be counted again.
 */
#include "coded_file_fixture.h"
#include "file_io.h"
#include "recording_calls.h"
#include "texts.h"
#include "windows_files.h"

#include <filesystem>
#include <gtest/gtest.h>

// Outputs through the Win32 layer: a hidden temporary file marked for
// deletion from its creation, forced to the disk, renamed through its handle;
// and what each failure to write them says.

namespace {

using Box = FakeMainWindow::Box;

// Adds nothing to CodedFile; the type only gives these tests a suite name of their own.
class WindowsOutput : public CodedFile {};

// The order is the point: the contents are flushed while the file would still vanish with its
// handle, so the final name can only ever show complete data. The flush after the rename comes
// last, when the name is in place.
TEST_F(WindowsOutput, IsForcedToDiskBeforeItIsNamedThroughItsHandle)
{
    WriteBytes(dir / "in.txt", SampleBytes(300000));
    // Both rounds use the same destination and depend on their order: the first creates new.coded,
    // the second finds it there and has to replace it.
    for (bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        RecordingCalls calls;
        Encrypt(dir / "in.txt", dir / "new.coded");
        EXPECT_EQ(window.result, "Готово");
        // Marked for deletion at once; unmarked only to be renamed, and
        // replacing only the file that stood there from the start.
        EXPECT_EQ(calls.NamesAndSyncs(), (std::vector<std::string>{"delete", "flush", "keep",
                                             replacing ? "rename new.coded replacing" : "rename new.coded", "flush"}));
        // NamesAndSyncs leaves out the opens, so creation is counted apart: one file is created,
        // and the final name comes from the rename alone.
        EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "open new"), 1);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.txt", "new.coded"}));
        EXPECT_EQ(AttributesOf(dir / "new.coded") & FILE_ATTRIBUTE_HIDDEN, 0u) << "not hidden once named";
        EXPECT_TRUE(ReadBytes(dir / "new.coded") == ExpectedContainer("pass", "in.txt", SampleBytes(300000)));
    }
}

// The old output has to stay whole until the end, so each yield looks at the folder as a stranger
// would and accepts nothing new in it but the temporary file.
TEST_F(WindowsOutput, DuringTheRunOnlyAHiddenFileMarkedForDeletionExists)
{
    WriteBytes(dir / "in.txt", SampleBytes(350000));
    WriteBytes(dir / "out.coded", "old");
    std::vector<std::string> temporaries;
    // Holds references to the locals of this test, so it may only be called while the test body
    // runs, as it is by the Encrypt below.
    window.onYield = [&](int) {
        EXPECT_EQ(ReadBytes(dir / "out.coded"), "old");
        for (const auto& name : dir.Names()) {
            if (name == "in.txt" || name == "out.coded")
                continue;
            temporaries.push_back(name);
            EXPECT_NE(AttributesOf(dir / name) & FILE_ATTRIBUTE_HIDDEN, 0u) << name;
            // Marked for deletion: nobody can open it.
            const HANDLE other = ::CreateFileW(Wide(dir / name).c_str(), GENERIC_READ,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
            // The open above grants every kind of sharing, so it cannot be refused for denying
            // something to the handle the run already holds.
            EXPECT_EQ(other, INVALID_HANDLE_VALUE) << name;
            // Closed even when the expectation has failed, since a stray handle could disturb the
            // rest of the run and the removal of the folder.
            if (other != INVALID_HANDLE_VALUE)
                ::CloseHandle(other);
        }
    };
    Encrypt(dir / "in.txt", dir / "out.coded");
    EXPECT_EQ(window.result, "Готово");
    // A temporary file missing at a yield lowers this count and a second one raises it. It has to
    // be an ASSERT, because the next lines read the first element.
    ASSERT_EQ(temporaries.size(), 4u) << "one at each yield";
    // rfind with position 0 tests for a prefix. The prefix has 9 characters and the whole name 17,
    // so 8 more follow; only their number is checked, not their values.
    EXPECT_EQ(temporaries[0].rfind(".ulmavex-", 0), 0u) << temporaries[0];
    EXPECT_EQ(temporaries[0].size(), std::string(".ulmavex-12345678").size());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.txt", "out.coded"}));
}

// A name that was free at the start is renamed to without the right to replace, so a file that
// turns up there in the meantime makes the rename fail instead of being lost.
TEST_F(WindowsOutput, AFileThatAppearsAtANewDestinationDuringTheRunIsKept)
{
    WriteBytes(dir / "in.txt", SampleBytes(250000));
    const std::string theirs = SampleBytes(700, 4);
    for (bool atTheLastMoment : {false, true}) {
        SCOPED_TRACE(atTheLastMoment ? "just before the rename" : "at the first yield");
        window = FakeMainWindow();
        RecordingCalls calls;
        // The hook runs inside SetInformation, right before the real rename. Whatever the run has
        // looked up by name is out of date by then, and only the rename itself can notice the
        // file.
        if (atTheLastMoment)
            calls.beforeRename = [&](const std::string&) { WriteBytes(dir / "out.coded", theirs); };
        else
            window.onYield = [&](int n) {
                // Written at the first yield only, so the file is there for all the rest of the
                // run.
                if (n == 1)
                    WriteBytes(dir / "out.coded", theirs);
            };
        Encrypt(dir / "in.txt", dir / "out.coded");
        ExpectTheirOutputKept(theirs);
        // The next round needs the destination free again, or it would test a replacement instead.
        std::filesystem::remove(PathOf(dir / "out.coded"));
    }
}

// Each row orders one failure and gives the full text of the one box it must lead to. Errors of
// different calls may share a text: a full disk reads the same whether creation or a later write
// meets it.
TEST_F(WindowsOutput, EachFailureNamesItsCause)
{
    const std::string out = dir / "out.coded";
    constexpr DWORD QuotaExceeded = 1295;
    const struct {
        const char* name;
        // Which call of each kind fails, counted from 1, with 0 for none. A failWrite of 3 lets
        // two writes through and refuses the third, so a partly written file has to disappear too.
        int failOpenNew, failWrite, failFlush, failRename;
        DWORD error;
        std::string box;
    } cases[] = {
        {"no permission", 1, 0, 0, 0, ERROR_ACCESS_DENIED, Texts::CannotOpenForWriting(out)},
        {"write-protected disk", 1, 0, 0, 0, ERROR_WRITE_PROTECT, Texts::CannotOpenForWriting(out)},
        {"in use by another program", 1, 0, 0, 0, ERROR_SHARING_VIOLATION, Texts::CannotOpenForWriting(out)},
        {"name too long", 1, 0, 0, 0, ERROR_FILENAME_EXCED_RANGE, Texts::NameTooLong(out)},
        {"no space to create", 1, 0, 0, 0, ERROR_DISK_FULL, Texts::WriteFailed(out)},
        {"no space to write", 0, 3, 0, 0, ERROR_DISK_FULL, Texts::WriteFailed(out)},
        {"quota", 0, 2, 0, 0, QuotaExceeded, Texts::WriteFailed(out)},
        {"write I/O error", 0, 3, 0, 0, ERROR_IO_DEVICE,
            "Ошибка!\rФайл out.coded не удалось записать.\rОшибка ввода-вывода: проверьте диск."},
        {"flush I/O error", 0, 0, 1, 0, ERROR_CRC, Texts::WriteIoError(out)},
        {"the rename refused", 0, 0, 0, 1, ERROR_ACCESS_DENIED, Texts::CannotOpenForWriting(out)},
        {"the rename refused: in use", 0, 0, 0, 1, ERROR_SHARING_VIOLATION, Texts::CannotOpenForWriting(out)},
    };
    WriteBytes(dir / "in.txt", SampleBytes(250000));
    // With deletion of the source switched on and no question asked, every row also proves that a
    // failed encryption does not go on to delete the source.
    window.deleteSource = window.noDeleteConfirm = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the records are cleared. A new FakeMainWindow would lose the two deletion settings
        // made before the loop.
        window.boxes.clear();
        window.resultHistory.clear();
        RecordingCalls calls;
        calls.failOpenNew = c.failOpenNew;
        calls.failWrite = c.failWrite;
        calls.failFlush = c.failFlush;
        calls.failRename = c.failRename;
        calls.failWith = c.error;
        Encrypt(dir / "in.txt", out);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, c.box}}));
        EXPECT_EQ(window.resultHistory.back(), "Ошибка");
        // The whole history is searched, not just its end: success must not be shown even for a
        // moment before the error.
        EXPECT_EQ(std::count(window.resultHistory.begin(), window.resultHistory.end(), "Готово"), 0);
        // In the rename rows the deletion mark has already been taken back when the call fails, so
        // the temporary file would stay behind unless the run removes it.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.txt"}) << "nothing written, the source kept";
    }
}

TEST_F(WindowsOutput, ADestinationThatCannotBeReplacedIsReportedBeforeAnyWork)
{
    WriteBytes(dir / "in.txt", SampleBytes(250000));
    const std::string out = dir / "out.coded";
    const struct {
        const char* name;
        DWORD attributes;    // of the destination
        // A rename over a file needs the right to delete it. The last row shares reading and
        // writing but not deletion, which is enough to rule out a replacement.
        DWORD access, share; // another program's open, when access is not 0
    } cases[] = {
        {"read-only", FILE_ATTRIBUTE_READONLY, 0, 0},
        {"open elsewhere without sharing", FILE_ATTRIBUTE_NORMAL, GENERIC_READ, 0},
        {"open elsewhere without delete sharing", FILE_ATTRIBUTE_NORMAL, GENERIC_READ | GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    // The attributes are set after the file is written and put back after the run, since a
    // read-only file could not be rewritten by the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = FakeMainWindow();
        WriteBytes(out, "theirs");
        ::SetFileAttributesW(Wide(out).c_str(), c.attributes);
        {
            // Empty in the read-only case. The block ends before the checks, because a handle that
            // shares nothing would also keep the test from reading the file.
            std::optional<HeldFile> other;
            if (c.access != 0)
                other.emplace(out, c.access, c.share);
            Encrypt(dir / "in.txt", out);
        }
        ::SetFileAttributesW(Wide(out).c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotOpenForWriting(out)}}));
        EXPECT_EQ(window.yields, 0) << "found before the payload";
        EXPECT_TRUE(ReadBytes(out) == "theirs");
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.txt", "out.coded"}));
    }
}

TEST_F(WindowsOutput, NameLengthIsCheckedBeforeAnyWork)
{
    // 255 UTF-16 units: the longest name Windows takes. (Under wine the Linux
    // file system beneath counts UTF-8 bytes, so the name is ASCII here.)
    WriteBytes(dir / "in.txt", SampleBytes(150000));
    // 249 letters and the 6 characters of ".coded" make exactly 255.
    const std::string longest = dir / (std::string(249, 'n') + ".coded");
    // The same name is used twice, first with a file to replace and then, once that is removed, as
    // a new file, because the two cases rename differently.
    WriteBytes(longest, "old");
    Encrypt(dir / "in.txt", longest);
    EXPECT_EQ(window.result, "Готово") << "replaced";
    std::filesystem::remove(PathOf(longest));
    Encrypt(dir / "in.txt", longest);
    EXPECT_EQ(window.result, "Готово") << "new";
    std::filesystem::remove(PathOf(longest));

    window = FakeMainWindow();
    // One letter more gives 256, the shortest name that is too long.
    const std::string tooLong = dir / (std::string(250, 'n') + ".coded");
    Encrypt(dir / "in.txt", tooLong);
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::NameTooLong(tooLong)}}));
    EXPECT_EQ(window.yields, 0) << "found before the payload";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.txt"});
}

TEST_F(WindowsOutput, RefusesToWriteOverItsOwnSource)
{
    WriteBytes(dir / "a.txt", "plain");
    // A hard link is the same file under an unrelated name, so comparing paths cannot find it out;
    // the files themselves have to be compared.
    ASSERT_TRUE(::CreateHardLinkW(Wide(dir / "hard").c_str(), Wide(dir / "a.txt").c_str(), nullptr));
    window.deleteSource = window.noDeleteConfirm = true;
    // Windows names are case-blind; "." and "/" are resolved.
    for (const std::string& destination : {dir / "a.txt", dir / "hard", dir / "./a.txt", dir / "A.TXT"})
        ExpectRefusedAsItsOwnSource(dir / "a.txt", destination);
}

TEST_F(WindowsOutput, CyrillicNamesRoundTripInPathsBeyond260Characters)
{
    std::string folder = dir / "Документы";
    // Destroyed at the end of the test, before the fixture's folder, which cannot remove paths
    // this long by itself. Being declared before the folders are made, it also cleans up after a
    // failed ASSERT.
    const LongTree removed(folder);
    // Measured in UTF-16 units, as Windows counts. Each round adds 16 units but 30 bytes of UTF-8,
    // so folder.size() would end the loop too early.
    while (Wide(folder).size() < 300)
        folder += "/вложенная папка";
    ASSERT_TRUE(CreateFolders(folder));
    const std::string source = folder + "/Отчёт за май.doc";
    const std::string container = folder + "/Отчёт за май.coded";
    const std::string data = SampleBytes(250000);
    {
        const HANDLE file = ::CreateFileW(Verbatim(source).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
        ::CloseHandle(file);
    }
    window.defaultName = true;
    window.deleteSource = window.noDeleteConfirm = true;
    Encrypt(source, container);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(window.saveRuns.back().nameHeld, container) << "the default name, beside the source";
    // The stored name is windows-1251.
    EXPECT_TRUE(
        ReadShared(container) == ExpectedContainer("pass", "\xCE\xF2\xF7\xB8\xF2 \xE7\xE0 \xEC\xE0\xE9.doc", data));
    // This value means that the attributes could not be read, which is how a file that is gone
    // shows itself.
    EXPECT_EQ(AttributesOf(source), INVALID_FILE_ATTRIBUTES) << "the source wiped";

    window = FakeMainWindow();
    Decrypt(container, source);
    // Decryption offers the bare name taken from the container, turned back from windows-1251 into
    // UTF-8, with no folder before it.
    EXPECT_EQ(window.saveRuns.back().nameHeld, "Отчёт за май.doc");
    EXPECT_EQ(window.result, "Готово");
    EXPECT_TRUE(ReadShared(source) == data);
}

} // namespace

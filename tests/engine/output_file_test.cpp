/*
 * Runs encryptions and decryptions through a fake window and looks at what they leave in a scratch
 * folder: mode bits, owner, directory entries and the message shown. Most tests put a
 * RecordingCalls object under the engine, which passes system calls on to the real ones, logs them
 * and makes a chosen one fail, so that fallback paths and error texts can be reached on an
 * ordinary disk. Its counters start with the object and run on across all the runs made while it
 * lives. The umask, the password and the decrypt flag are shared by the whole process, so a test
 * sets them before the run that depends on them.
 */
#include "coded_file_fixture.h"
#include "file_io.h"
#include "file_size_limit.h"
#include "recording_calls.h"
#include "texts.h"
#if ULMAVEX_X87_STEP
#include "x87_control.h"
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Outputs of a run: their permissions, how and when they get their names,
// and what each failure to write them says.

namespace {

using Box = FakeMainWindow::Box;

// Keeps the permission, set-id and sticky bits and drops the file type. The struct starts zeroed,
// so a path that cannot be looked up gives 0, which matches none of the modes expected here.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Fixes the umask at 022 for each test, since the expected modes of new files depend on it, and
// puts the caller's value back afterwards because the umask belongs to the whole process.
class OutputFile : public CodedFile {
protected:
    void SetUp() override { savedUmask_ = ::umask(022); }
    void TearDown() override { ::umask(savedUmask_); }

private:
    mode_t savedUmask_ = 0;
};

// A new output gets the input's permission bits less the umask: 02775 loses its set-group-id bit
// to give 0775, and 022 takes that to 0755. Over an existing file only bits that both files have
// remain, so 0644 over 0600 gives 0600, and 0640 over 06777 gives 0640.
TEST_F(OutputFile, IsNeverMoreOpenThanItsInput)
{
    const struct {
        mode_t source;
        // Empty means that nothing exists at the destination when the run starts.
        std::optional<mode_t> existing;
        mode_t expected;
    } cases[] = {
        {0600, {}, 0600},
        {0644, {}, 0644},
        {0755, {}, 0755},
        {0666, {}, 0644},
        {02775, {}, 0755},
        {0600, 0644, 0600},
        {0644, 0600, 0600},
        {0644, 04755, 0644},
        {0640, 06777, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << c.source << " over " << c.existing.value_or(0));
        window = FakeMainWindow();
        // The output of the row before would otherwise count as an existing file and narrow the
        // expected mode.
        std::filesystem::remove(dir / "out.coded");
        WriteBytes(dir / "in.txt", "secret");
        // chmod is not subject to the umask, so a mode such as 0666 really is set; creating the
        // file with it would give 0644.
        ASSERT_EQ(::chmod((dir / "in.txt").c_str(), c.source), 0);
        if (c.existing) {
            WriteBytes(dir / "out.coded", "old");
            ASSERT_EQ(::chmod((dir / "out.coded").c_str(), *c.existing), 0);
        }
        Encrypt(dir / "in.txt", dir / "out.coded");
        EXPECT_EQ(window.result, "Готово");
        EXPECT_EQ(ModeOf(dir / "out.coded"), c.expected);
    }

    // A decryption takes the container's bits.
    ASSERT_EQ(::chmod((dir / "out.coded").c_str(), 0600), 0);
    // The input was last set to 0640, so the 0600 expected of the plain file can only come from
    // the container.
    Decrypt(dir / "out.coded", dir / "plain.txt");
    EXPECT_EQ(ReadBytes(dir / "plain.txt"), "secret");
    EXPECT_EQ(ModeOf(dir / "plain.txt"), 0600u);
}

// Data must reach the disk before a name points to it, or a crash could leave a complete-looking
// name on missing data. The folder is synced last, because the name itself is stored there.
TEST_F(OutputFile, IsForcedToDiskBeforeItIsNamed)
{
    WriteBytes(dir / "in.txt", SampleBytes(300000));
    {
        RecordingCalls calls;
        Encrypt(dir / "in.txt", dir / "new.coded");
        // A new destination gets its one name straight away: no second name
        // exists at any moment.
        EXPECT_EQ(calls.NamesAndSyncs(), (std::vector<std::string>{"fsync file", "link new.coded", "fsync folder"}));
    }
    {
        // The second run finds new.coded in place. A link cannot replace an existing name, so the
        // file is first linked under a temporary name and then renamed over the old one.
        RecordingCalls calls;
        Encrypt(dir / "in.txt", dir / "new.coded");
        const auto steps = calls.NamesAndSyncs();
        ASSERT_EQ(steps.size(), 4u);
        EXPECT_EQ(steps[0], "fsync file");
        // The temporary name is not known beforehand, so it is cut out of the log entry and only
        // its length is checked: 9 characters of prefix and 8 more, 17 in all.
        const std::string temporary = steps[1].substr(std::string("link ").size());
        EXPECT_EQ(steps[1], "link " + temporary);
        EXPECT_EQ(temporary.size(), std::string(".ulmavex-12345678").size());
        EXPECT_EQ(steps[2], "rename " + temporary + " new.coded");
        EXPECT_EQ(steps[3], "fsync folder");
    }
    EXPECT_EQ(window.result, "Готово");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.txt", "new.coded"}));
}

// The temporary name has a fixed length of its own, so a destination of the full 255 bytes must
// work for new and replaced files alike. One more byte, 250 + 6 = 256, must be refused before any
// payload is processed.
TEST_F(OutputFile, NameLengthIsCheckedBeforeAnyWork)
{
    WriteBytes(dir / "in.txt", SampleBytes(150000));
    for (std::size_t length : {245, 255}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 6, 'n') + ".coded";
        WriteBytes(dir / name, "old");
        Encrypt(dir / "in.txt", dir / name);
        EXPECT_EQ(window.result, "Готово");
        std::filesystem::remove(dir / name);
        Encrypt(dir / "in.txt", dir / name);
        EXPECT_EQ(window.result, "Готово") << "new as well as replaced";
        std::filesystem::remove(dir / name);
    }
    // A fresh window makes the box list and the yield count below belong to the refused run alone.
    window = FakeMainWindow();
    const std::string tooLong = dir / (std::string(250, 'n') + ".coded");
    Encrypt(dir / "in.txt", tooLong);
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, "Ошибка!\rФайл " + Texts::FileNameOf(tooLong) +
                                                               " не удается создать.\rИмя файла слишком длинное "
                                                               "для этой папки."}}));
    EXPECT_EQ(window.yields, 0) << "found before the payload";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.txt"});
}

// Failing the unnamed open with EOPNOTSUPP imitates a file system without O_TMPFILE and forces the
// fallback to a named temporary file.
TEST_F(OutputFile, WithoutUnnamedFilesATemporaryFileIsPrivateAndNeverLeftBehind)
{
    WriteBytes(dir / "in.txt", SampleBytes(300000));
    ASSERT_EQ(::chmod((dir / "in.txt").c_str(), 0644), 0);
    RecordingCalls calls;
    calls.failUnnamedOpen = 1;
    calls.failWith = EOPNOTSUPP;
    std::vector<std::string> namesDuringRun;
    window.onYield = [&](int) {
        for (const auto& name : dir.Names())
            if (name != "in.txt") {
                namesDuringRun.push_back(name);
                // The input is 0644, yet the unfinished file must stay 0600: the wider mode may
                // appear only on the finished output.
                EXPECT_EQ(ModeOf(dir / name), 0600u);
            }
    };
    Encrypt(dir / "in.txt", dir / "out.coded");
    EXPECT_EQ(window.result, "Готово");
    // Without this the mode check in the hook could pass by never having seen a temporary file.
    ASSERT_FALSE(namesDuringRun.empty());
    EXPECT_EQ(namesDuringRun[0].rfind(".ulmavex-", 0), 0u) << namesDuringRun[0];
    EXPECT_EQ(ModeOf(dir / "out.coded"), 0644u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.txt", "out.coded"}));

    window = FakeMainWindow();
    // The counter was not reset: the first run made unnamed open number 1, so this run makes
    // number 2.
    calls.failUnnamedOpen = 2;
    {
        // The limit is below the 300000 bytes of payload, so the run fails with its temporary file
        // already begun, and the folder listing shows whether that was removed.
        FileSizeLimit limit(200000);
        Encrypt(dir / "in.txt", dir / "other.coded");
    }
    EXPECT_EQ(window.result, "Ошибка");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.txt", "out.coded"}));
}

// Each row orders one fault, given as the number of the call that fails, 0 meaning none. Running
// out of space gives the same box whether it strikes at creation or at a later write.
TEST_F(OutputFile, EachFailureNamesItsCause)
{
    const std::string out = dir / "out.coded";
    const struct {
        const char* name;
        int failUnnamedOpen, failWrite, failFsync, error;
        std::string box;
    } cases[] = {
        {"no permission", 1, 0, 0, EACCES, Texts::CannotOpenForWriting(out)},
        {"read-only file system", 1, 0, 0, EROFS, Texts::CannotOpenForWriting(out)},
        {"no space to create", 1, 0, 0, ENOSPC, Texts::WriteFailed(out)},
        {"no space to write", 0, 3, 0, ENOSPC, Texts::WriteFailed(out)},
        {"quota", 0, 2, 0, EDQUOT, Texts::WriteFailed(out)},
        {"write I/O error", 0, 3, 0, EIO,
            "Ошибка!\rФайл out.coded не удалось записать.\rОшибка ввода-вывода: "
            "проверьте диск."},
        {"sync I/O error", 0, 0, 1, EIO, Texts::WriteIoError(out)},
    };
    WriteBytes(dir / "in.txt", SampleBytes(250000));
    // Deleting the source is switched on so that the final listing also proves a failed run does
    // not go on to the wipe.
    window.deleteSource = window.noDeleteConfirm = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the records are cleared; a new window would lose the two options set above.
        window.boxes.clear();
        window.resultHistory.clear();
        RecordingCalls calls;
        calls.failUnnamedOpen = c.failUnnamedOpen;
        calls.failWrite = c.failWrite;
        calls.failFsync = c.failFsync;
        calls.failWith = c.error;
        Encrypt(dir / "in.txt", out);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, c.box}}));
        EXPECT_EQ(window.resultHistory.back(), "Ошибка");
        // The success text must not have been shown even for a moment before the error.
        EXPECT_EQ(std::count(window.resultHistory.begin(), window.resultHistory.end(), "Готово"), 0);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.txt"}) << "nothing written, the source kept";
    }
}

// Whichever of the header's reads fails, the message must blame reading, not the password or the
// format, and no destination may have been asked for yet.
TEST_F(OutputFile, AReadErrorInTheHeaderIsAReadError)
{
    WriteBytes(dir / "in.txt", "data");
    Encrypt(dir / "in.txt", dir / "c.coded");
    // Reads: the look at the file's start (is it an age file?), password
    // length, password, name length, name.
    for (int failing : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(failing);
        window = FakeMainWindow();
        RecordingCalls calls;
        calls.failRead = failing;
        Password = "pass";
        // The keystream state is derived from the password, so folding comes after the assignment
        // and before the run.
        FoldPassword(Password);
        DecryptMode = true;
        ProcessFile(window, dir / "c.coded");
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::ReadFailed(dir / "c.coded")}}));
        EXPECT_EQ(window.result, "Ошибка");
        EXPECT_TRUE(window.saveRuns.empty());
    }
}

TEST_F(OutputFile, APasswordLongerThanTheDialogsTakeIsRefused)
{
    WriteBytes(dir / "in.txt", "data");
    Encrypt(dir / "in.txt", dir / "c.coded");
    for (bool decrypt : {false, true}) {
        SCOPED_TRACE(decrypt);
        window = FakeMainWindow();
        // One character over the limit, tried in both directions; the limit itself is accepted at
        // the end of the test.
        Password = std::string(static_cast<std::size_t>(MaxPasswordLength) + 1, 'p');
        FoldPassword(Password);
        DecryptMode = decrypt;
        ProcessFile(window, decrypt ? dir / "c.coded" : dir / "in.txt");
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, "Ошибка!\rПароль слишком длинный.\rПароль не может "
                                                               "быть длиннее 256 символов."}}));
        EXPECT_TRUE(window.saveRuns.empty());
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"c.coded", "in.txt"}));

    window = FakeMainWindow();
    Encrypt(dir / "in.txt", dir / "longest.coded", std::string(static_cast<std::size_t>(MaxPasswordLength), 'p'));
    EXPECT_EQ(window.result, "Готово") << "the longest password the dialogs take";
}

// The rows go down the ladder of ways to name an output without overwriting: link the unnamed
// file, link a temporary one, rename with a flag that refuses to replace, and lastly look and then
// rename plainly. A file that turns up meanwhile must survive on each rung.
TEST_F(OutputFile, AFileThatAppearsAtANewDestinationDuringTheRunIsKept)
{
    const struct {
        const char* name;
        bool unnamedFiles, noReplaceFlag, hardLinks;
    } cases[] = {
        {"unnamed file, linked to its name", true, true, true},
        {"temporary file, linked to its name", false, true, true},
        {"temporary file, renamed with RENAME_NOREPLACE", false, true, false},
        {"temporary file, renamed after a last look", false, false, false},
    };
    WriteBytes(dir / "in.txt", SampleBytes(250000));
    const std::string theirs = SampleBytes(700, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = FakeMainWindow();
        RecordingCalls calls;
        calls.failUnnamedOpen = c.unnamedFiles ? 0 : 1;
        calls.failWith = EOPNOTSUPP;
        calls.refuseNoReplace = !c.noReplaceFlag;
        calls.refuseLinks = !c.hardLinks;
        // The other file is written during the run, after it has started with a free destination.
        window.onYield = [&](int n) {
            if (n == 1)
                WriteBytes(dir / "out.coded", theirs);
        };
        Encrypt(dir / "in.txt", dir / "out.coded");
        ExpectTheirOutputKept(theirs);
        // Each row needs a destination that is free at the start.
        std::filesystem::remove(dir / "out.coded");
    }
}

TEST_F(OutputFile, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    WriteBytes(dir / "in.txt", SampleBytes(1000));
    for (bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles);
        RecordingCalls calls;
        // Only the first unnamed open fails, so in the second round the replacement takes the
        // fallback while mine.coded is again made from an unnamed file.
        calls.failUnnamedOpen = unnamedFiles ? 0 : 1;
        calls.failWith = EOPNOTSUPP;
        WriteBytes(dir / "theirs.coded", "old");
        ASSERT_EQ(::chown((dir / "theirs.coded").c_str(), 4242, 4343), 0);
        Encrypt(dir / "in.txt", dir / "theirs.coded");
        EXPECT_EQ(window.result, "Готово");
        struct stat st {};
        ASSERT_EQ(::stat((dir / "theirs.coded").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4242u);
        EXPECT_EQ(st.st_gid, 4343u);
        // The old content was 3 bytes; more than the 1000 of payload shows that the container
        // really replaced it.
        EXPECT_GT(st.st_size, 1000);
        // A new file is the user's own.
        Encrypt(dir / "in.txt", dir / "mine.coded");
        ASSERT_EQ(::stat((dir / "mine.coded").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        std::filesystem::remove(dir / "mine.coded");
    }
}

// Other threads of the program create files while a run starts: the umask
// must never be opened up for them, not even for a moment.
TEST_F(OutputFile, TheUmaskIsReadWithoutBeingChanged)
{
    ::umask(077);
    WriteBytes(dir / "in.txt", "data");
    std::atomic<bool> done = false;
    std::atomic<int> looks = 0, openedUp = 0;
    // umask() can only report the value by setting another, which all threads would see. This
    // thread keeps reading the value from /proc to catch such a moment.
    std::thread watcher([&] {
        while (!done) {
            std::ifstream status("/proc/self/status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("Umask:", 0) == 0 && line.find("0077") == std::string::npos)
                    ++openedUp;
            ++looks;
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // Goes on until 300 ms have passed and the watcher has looked 100 times, so a slow machine
    // cannot pass with hardly any looks.
    while (std::chrono::steady_clock::now() < end || looks < 100) {
        int error = 0;
        auto output = AtomicOutputFile::Create(dir / "out.coded", 0644, error);
        ASSERT_TRUE(output) << error;
    }
    // Must come before the join, as the watcher loops until it sees the flag.
    done = true;
    watcher.join();
    EXPECT_EQ(openedUp, 0);
    ::umask(022);
}

#if ULMAVEX_X87_STEP
// The keystream is computed in floating point, so another precision or rounding mode would change
// its bytes. Comparing the whole container shows that the mode is set again after each yield.
TEST_F(OutputFile, AModeChangedByTheWindowSystemDuringARunIsSetRightAgain)
{
    const std::string payload = SampleBytes(350000);
    WriteBytes(dir / "in.txt", payload);
    for (const auto& mode : WrongModes) {
        SCOPED_TRACE(mode.name);
        window = FakeMainWindow();
        // Code that runs in the yield (a style, an input method) leaves the
        // x87 in another mode.
        window.onYield = [&](int) {
            const std::uint16_t word = WithMode(X87ControlWord(), mode.precisionAndRounding);
            asm volatile("fldcw %0" : : "m"(word) : "memory");
        };
        Encrypt(dir / "in.txt", dir / "out.coded");
        EXPECT_EQ(window.result, "Готово");
        // Compared inside EXPECT_TRUE so that a failure does not print hundreds of thousands of
        // bytes.
        EXPECT_TRUE(ReadBytes(dir / "out.coded") == ExpectedContainer("pass", "in.txt", payload));
    }
}
#endif

} // namespace

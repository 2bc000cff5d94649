#include "age_file.h"
#include "coded_file_fixture.h"
#include "file_io.h"
#include "file_size_limit.h"
#include "shared_state.h"
#include "test_files.h"
#include "texts.h"
#include "wipe.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs of the container that need what only a POSIX system offers here:
// symbolic links, a file size limit standing in for a full disk, fork, and
// file names that are not UTF-8.

namespace {

using Box = FakeMainWindow::Box;

TEST_F(CodedFile, RefusesToWriteOverItsOwnSource)
{
    WriteBytes(dir / "a.txt", "plain");
    ASSERT_EQ(::link((dir / "a.txt").c_str(), (dir / "hard").c_str()), 0);
    std::filesystem::create_symlink(dir / "a.txt", dir / "soft");
    // Deletion without a question is on, so a refused run that still went on to delete would lose
    // the source; the helper reads it back after each try.
    window.deleteSource = window.noDeleteConfirm = true;
    // Four different texts that lead to one file: comparing the paths would let the hard link, the
    // symbolic link and "./a.txt" through.
    for (const std::string& destination : {dir / "a.txt", dir / "hard", dir / "soft", dir / "./a.txt"})
        ExpectRefusedAsItsOwnSource(dir / "a.txt", destination);
    Encrypt(dir / "a.txt", dir / "a.coded");
    // The error box of the last refused run is still in the list.
    window.boxes.clear();
    Decrypt(dir / "a.coded", dir / "a.coded");
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::DestinationIsSource(dir / "a.coded")}}));
}

TEST_F(CodedFile, ReplacesAnExistingDestinationAndWritesThroughALink)
{
    WriteBytes(dir / "a.txt", "new contents");
    WriteBytes(dir / "old.coded", "old");
    std::filesystem::create_symlink(dir / "old.coded", dir / "link.coded");
    // The container has to land in old.coded, the link's end. Renaming a new file over link.coded
    // itself would replace the link and leave "old" in place.
    Encrypt(dir / "a.txt", dir / "link.coded");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.coded"));
    EXPECT_TRUE(ReadBytes(dir / "old.coded") == ExpectedContainer("pass", "a.txt", "new contents"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "link.coded", "old.coded"}));
}

// The destination's folder is moved away during the run and a new, empty one
// made at its name: nothing may land in the moved folder (where it would
// also replace a file of that name), nothing is claimed saved, and the
// source is not wiped.
TEST_F(CodedFile, ADestinationFolderMovedDuringTheRunGetsNothingAndTheSourceStays)
{
    const struct {
        const char* what;
        const char* name;
        bool age;
        bool replacing;
    } cases[] = {
        {"container, new name", "a.coded", false, false},
        {"container, replacing", "a.coded", false, true},
        {"age file, new name", "a.txt.age", true, false},
        {"age file, replacing", "a.txt.age", true, true},
    };
    // The age runs with a small work factor, a millisecond of scrypt.
    SetAgeWorkFactorWritten(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir / "out");
        std::filesystem::remove_all(dir / "moved");
        std::filesystem::create_directory(dir / "out");
        if (c.replacing)
            WriteBytes(dir / ("out/" + std::string(c.name)), "the user's older file");
        WriteBytes(dir / "a.txt", SampleBytes(300000));
        window = FakeMainWindow();
        window.deleteSource = window.noDeleteConfirm = true;
        window.ageType = c.age;
        window.onYield = [&](int n) {
            if (n == 1) {
                std::filesystem::rename(dir / "out", dir / "moved");
                std::filesystem::create_directory(dir / "out");
            }
        };
        const std::string destination = dir / ("out/" + std::string(c.name));
        Encrypt(dir / "a.txt", destination);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::FolderMoved(destination)}}));
        EXPECT_EQ(window.result, "Ошибка");
        EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
        if (c.replacing) {
            EXPECT_EQ(ReadBytes(dir / ("moved/" + std::string(c.name))), "the user's older file");
            std::filesystem::remove(dir / ("moved/" + std::string(c.name)));
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir / "moved"));
        EXPECT_EQ(ReadBytes(dir / "a.txt"), SampleBytes(300000)) << "the source is not wiped";
    }
    SetAgeWorkFactorWritten(WrittenWorkFactor);
}

TEST_F(CodedFile, NoSourceIsWipedOnceItsContainerIsNoLongerWhereItWasSaved)
{
    std::filesystem::create_directory(dir / "out");
    WriteBytes(dir / "a.txt", "plain");
    window.deleteSource = true;
    window.questionAnswers = {true};
    // While the question stands, the folder is moved and a new one made.
    window.onQuestion = [&] {
        std::filesystem::rename(dir / "out", dir / "moved");
        std::filesystem::create_directory(dir / "out");
    };
    Encrypt(dir / "a.txt", dir / "out/a.coded");
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Question, Texts::ConfirmWipe(dir / "a.txt")},
                                {Box::Error, Texts::OutputNotAtDestination(dir / "out/a.coded", dir / "a.txt")}}));
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "plain");
    EXPECT_TRUE(std::filesystem::exists(dir / "moved/a.coded")) << "the container stays where it was saved";
}

// ENAMETOOLONG: a name beyond the 255 bytes a Linux file system takes.
TEST_F(CodedFile, APathLongerThanTheSystemTakesIsNamedSo)
{
    const std::string path = dir / (std::string(300, 'n') + ".txt");
    Encrypt(path, dir / "a.coded");
    Decrypt(path, dir / "a.txt");
    WipeFile(window, path);
    EXPECT_EQ(window.boxes, (std::vector<Box>(3, {Box::Error, Texts::PathTooLong(path)})));
    EXPECT_TRUE(window.saveRuns.empty());
    EXPECT_TRUE(dir.Names().empty());
}

// On tmpfs the output's room is not reserved ahead (that only zeroes memory
// before the first byte), yet a run too large for it still fails before
// writing anything.
TEST_F(CodedFile, OnTmpfsNothingIsReservedAheadButAFullDiskIsStillSeenFirst)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs of a known size needs root";
    const std::string mount = dir / "small";
    std::filesystem::create_directory(mount);
    if (std::system(("mount -t tmpfs -o size=32m tmpfs " + mount + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no tmpfs mount here";
    struct Unmount {
        std::string folder;
        ~Unmount() { std::system(("umount " + folder).c_str()); }
    } unmount{mount};
    const auto freeBytes = [&] {
        struct statfs system {};
        ::statfs(mount.c_str(), &system);
        return static_cast<std::uint64_t>(system.f_bfree) * system.f_bsize;
    };
    int error = 0;
    std::optional<AtomicOutputFile> out = AtomicOutputFile::Create(mount + "/out", 0600, error);
    ASSERT_TRUE(out);
    const std::uint64_t before = freeBytes();
    EXPECT_TRUE(out->Reserve(16 << 20));
    EXPECT_EQ(freeBytes(), before) << "no memory taken ahead";
    EXPECT_FALSE(out->Reserve(64 << 20)) << "more than the tmpfs holds";
    EXPECT_EQ(FailureOf(out->Error()), FileFailure::NoSpace);
}

TEST_F(CodedFile, FullDiskLeavesNoOutputAndKeepsTheSource)
{
    const std::string data = SampleBytes(400000);
    WriteBytes(dir / "a.txt", data);
    WriteBytes(dir / "a.coded", "previous container");
    window.deleteSource = window.noDeleteConfirm = true;
    {
        // 400000 bytes cannot fit under this limit, so the write fails partway. The limit ends
        // with the block, before the checks.
        FileSizeLimit limit(250000);
        Encrypt(dir / "a.txt", dir / "a.coded");
    }
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::WriteFailed(dir / "a.coded")}}));
    EXPECT_EQ(window.result, "Ошибка");
    // The final result alone would hide a "Готово" that was shown first and then replaced by the
    // error.
    EXPECT_EQ(std::count(window.resultHistory.begin(), window.resultHistory.end(), "Готово"), 0);
    EXPECT_EQ(ReadBytes(dir / "a.coded"), "previous container");
    EXPECT_TRUE(ReadBytes(dir / "a.txt") == data);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt"}));
}

TEST_F(CodedFile, OutputAppearsOnlyWhenCompleteAndNothingSurvivesACrash)
{
    const std::string data = SampleBytes(350000);
    WriteBytes(dir / "a.txt", data);
    WriteBytes(dir / "a.coded", "old");
    // Called while the container is half made: the old file must still be whole, and the
    // unfinished output must not be listed under any name.
    window.onYield = [&](int) {
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt"}));
        EXPECT_EQ(ReadBytes(dir / "a.coded"), "old");
    };
    Encrypt(dir / "a.txt", dir / "a.coded");
    EXPECT_EQ(window.result, "Готово");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt"}));

    // The program dies in the middle of a decryption.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FakeMainWindow dying;
        // _exit runs no destructors or exit handlers, so the program gets no chance to tidy up.
        // Status 0 means a yield was reached; the 1 below means ProcessFile returned without one.
        dying.onYield = [](int) { ::_exit(0); };
        dying.saveAnswers.push_back(dir / "plain.txt");
        Password = "pass";
        FoldPassword(Password);
        DecryptMode = true;
        ProcessFile(dying, dir / "a.coded");
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "died mid-run";
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt"})) << "no partial plain text left";
}

// A name made of bytes that are not UTF-8, which only a POSIX file system
// keeps as they are.
TEST_F(CodedFile, StoresALegacyNameAsItsWindows1251Bytes)
{
    // These bytes spell "Привет" in windows-1251. They go into the container as they are, and
    // decryption offers the name in UTF-8.
    const std::string name = "\xCF\xF0\xE8\xE2\xE5\xF2.txt";
    WriteBytes(dir / name, "x");
    Encrypt(dir / name, dir / "c.coded");
    EXPECT_TRUE(ReadBytes(dir / "c.coded") == ExpectedContainer("pass", name, "x"));
    Decrypt(dir / "c.coded", dir / "out");
    ASSERT_EQ(window.saveRuns.size(), 2u);
    EXPECT_EQ(window.saveRuns[1].nameHeld, "Привет.txt");
}

} // namespace

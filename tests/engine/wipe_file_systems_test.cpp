// The wipe on real file systems, in loop images this test makes and mounts
// (as root): what the wipe says before and after, and what of the file's
// contents the raw image still holds afterwards.
#include "coded_file_fixture.h"
#include "wipe.h"
#include "wipe_reach.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using Box = FakeMainWindow::Box;

// The file's contents: a marker that occurs nowhere else, repeated.
const std::string Marker = "<ulmavex wipe marker 7Qz!>";
constexpr std::size_t FileSize = 256 * 1024;

// One set-up to mount: how to make it, what to run around the write, and what is expected. An
// empty command is skipped by testing its first character.
struct FileSystem {
    const char* name;
    const char* make;          // the mkfs command, %s the image
    const char* mountOptions;  // for mount -o
    const char* beforeWriting; // run in the mount folder before the file is written, or ""
    const char* afterWriting;  // run there after it is written and synced, or ""
    OverwriteReach reach;
    bool markersGone; // the raw image holds none of the contents afterwards
};

// Copies stay where new data does not simply land on the old: ext4 with data=journal writes
// contents to its journal as well, and btrfs puts changed data in new blocks. chattr +C turns that
// off for one file, but takes effect reliably only while the file is empty, hence the touch before
// writing. A snapshot goes on holding the old blocks.
const FileSystem FileSystems[] = {
    {"ext4", "mkfs.ext4 -q -F %s", "loop", "", "", OverwriteReach::Reaches, true},
    {"ext4_data_journal", "mkfs.ext4 -q -F %s", "loop,data=journal", "", "", OverwriteReach::CopiesKept, false},
    {"xfs", "mkfs.xfs -q -f %s", "loop", "", "", OverwriteReach::Reaches, true},
    {"btrfs", "mkfs.btrfs -q -f %s", "loop", "", "", OverwriteReach::CopiesKept, false},
    {"btrfs_nocow", "mkfs.btrfs -q -f %s", "loop", "touch victim.dat && chattr +C victim.dat", "",
        OverwriteReach::Reaches, true},
    {"btrfs_snapshot", "mkfs.btrfs -q -f %s", "loop", "", "btrfs -q subvolume snapshot . snapshot",
        OverwriteReach::CopiesKept, false},
};

int Shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Takes the whole file into memory, so a needle is found wherever it lies; holes in the sparse
// image read as zeros.
std::size_t Occurrences(const std::string& path, const std::string& needle)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string bytes = all.str();
    std::size_t count = 0;
    for (std::size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1))
        ++count;
    return count;
}

class WipeOnFileSystem : public ::testing::TestWithParam<FileSystem> {
protected:
    TempDir dir;
    FakeMainWindow window;
    std::string image, mount;
    bool mounted = false;

    // A missing right, tool or kernel driver ends in a skip, not a failure. The mounted flag is
    // set last, so TearDown unmounts just what was mounted.
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "making and mounting file system images needs root";
        image = dir / "image";
        mount = dir / "mnt";
        std::filesystem::create_directory(mount);
        // xfs takes no less than 300 MB; the image is sparse.
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, 320 << 20);
        char make[256];
        std::snprintf(make, sizeof make, GetParam().make, image.c_str());
        if (Shell(make) != 0)
            GTEST_SKIP() << "no " << GetParam().name << " here: " << make << " failed";
        if (Shell("mount -o " + std::string(GetParam().mountOptions) + " " + image + " " + mount) != 0)
            GTEST_SKIP() << "this kernel does not mount " << GetParam().name << " (" << GetParam().mountOptions << ")";
        mounted = true;
    }

    void TearDown() override
    {
        // A test that skips halfway leaves the image mounted, and it has to be off before TempDir
        // removes the folder.
        if (mounted)
            Unmount();
    }

    void Unmount()
    {
        Shell("umount " + mount);
        // Cleared so that TearDown does not unmount a second time after a test that did it itself.
        mounted = false;
    }

    // The && keeps the command from running in some other folder if the mount folder cannot be
    // entered.
    std::string InMount(const char* command) { return "cd " + mount + " && " + command; }
};

TEST_P(WipeOnFileSystem, SaysWhatTheOverwriteReachedAndLeavesNoneOfItWhereItDid)
{
    const FileSystem& fs = GetParam();
    if (*fs.beforeWriting && Shell(InMount(fs.beforeWriting)) != 0)
        GTEST_SKIP() << fs.beforeWriting << " failed";
    const std::string victim = mount + "/victim.dat";
    std::string contents;
    // Whole markers are added, so the file ends a little past FileSize: 10083 markers of 26 bytes
    // make 262158 bytes, not 262144.
    while (contents.size() < FileSize)
        contents += Marker;
    {
        // Appending goes into the empty file that beforeWriting may have made, with its attribute.
        // The block closes the stream, so the sync after it covers all the data.
        std::ofstream out(victim, std::ios::binary | std::ios::app);
        out << contents;
    }
    ::sync();
    if (*fs.afterWriting && Shell(InMount(fs.afterWriting)) != 0)
        GTEST_SKIP() << fs.afterWriting << " failed";

    EXPECT_EQ(ReachOfOverwrite(victim), fs.reach);
    WipeFile(window, victim);
    EXPECT_FALSE(std::filesystem::exists(victim)) << "deleted whatever the file system";
    if (fs.reach == OverwriteReach::Reaches) {
        EXPECT_TRUE(window.boxes.empty());
        EXPECT_EQ(window.result, "Готово");
    } else {
        // Nobody was told before (no question here): the end says so.
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::WipeLeftCopies(victim)}}));
        EXPECT_EQ(window.result, "Ошибка");
    }
    ::sync();
    // The image is read raw, so the file system must first have written out everything and let go
    // of it.
    Unmount();
    const std::size_t left = Occurrences(image, Marker);
    RecordProperty("markers_left", static_cast<int>(left));
    RecordProperty("names_left", static_cast<int>(Occurrences(image, "victim.dat")));
    if (fs.markersGone)
        EXPECT_EQ(left, 0u) << "copies of the contents in the raw image";
    else
        std::printf("%s: %zu of %zu markers left in the image, as the box says\n", fs.name, left,
            FileSize / Marker.size());
}

TEST_P(WipeOnFileSystem, TheQuestionBeforeDeletingTheSourceSaysWhereCopiesStay)
{
    const FileSystem& fs = GetParam();
    if (*fs.beforeWriting && Shell(InMount(fs.beforeWriting)) != 0)
        GTEST_SKIP() << fs.beforeWriting << " failed";
    const std::string source = mount + "/victim.dat";
    {
        std::ofstream out(source, std::ios::binary | std::ios::app);
        out << std::string(3000, 'x');
    }
    ::sync();
    if (*fs.afterWriting && Shell(InMount(fs.afterWriting)) != 0)
        GTEST_SKIP() << fs.afterWriting << " failed";
    // ProcessFile works from the global password and mode, so they are set here and no other
    // test's values count.
    Password = "pass";
    FoldPassword(Password);
    DecryptMode = false;
    window.deleteSource = true;
    window.questionAnswers = {true};
    // The container goes outside the mounted image, so its writes do not touch the file system
    // under test.
    window.saveAnswers.push_back(dir / "victim.coded");
    ProcessFile(window, source);
    ASSERT_FALSE(window.boxes.empty());
    EXPECT_EQ(window.boxes.front(), (Box{Box::Question, fs.reach == OverwriteReach::Reaches
                                                            ? Texts::ConfirmWipe(source)
                                                            : Texts::ConfirmWipeCopiesKept(source)}));
    // The question already told of the copies, so the run ends as a success even where they stay;
    // the wipe without a question ends in an error there.
    EXPECT_EQ(window.boxes.size(), 1u) << "told before, nothing more after";
    EXPECT_EQ(window.result, "Готово");
    EXPECT_FALSE(std::filesystem::exists(source));
}

// The table's names become part of the test names, where GoogleTest takes letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(LoopImages, WipeOnFileSystem, ::testing::ValuesIn(FileSystems),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

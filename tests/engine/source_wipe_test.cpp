/*
 * Encrypts a file with source deletion switched on and interferes at chosen moments: from the
 * window's yield hook while the run is under way, or from RecordingCalls just before a rename or
 * unlink. Each test then checks the message, what is left under the source's name and, where a
 * container was made, that it decrypts to the original bytes. The fixture prepares the source and
 * the window's options before every test. Decryption for checking goes through a separate window,
 * so the records of the run under test stay as they were.
 */
#include "coded_file_fixture.h"
#include "recording_calls.h"
#include "texts.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

// Encryption with "delete the source": only the very file that was read, and
// only while it is unchanged, is ever wiped.

namespace {

using Box = FakeMainWindow::Box;

class SourceWipe : public CodedFile {
protected:
    const std::string source = dir / "doc.bin";
    const std::string container = dir / "doc.coded";

    // Also called from inside a test to start a case afresh, so it has to restore everything a
    // case may have changed: the options, the content and the old file time.
    void SetUp() override
    {
        window.deleteSource = window.noDeleteConfirm = true;
        WriteBytes(source, original);
        // File times tick coarsely; an old time makes any change visible.
        std::filesystem::last_write_time(source, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }

    // Swaps in a new window for the decryption, so that its messages do not mix with those being
    // checked and the test's yield hook does not fire again. Leaves back.bin in the folder, so
    // folder listings must be checked before calling it.
    std::string Decrypted()
    {
        FakeMainWindow reader;
        std::swap(window, reader);
        Decrypt(container, dir / "back.bin");
        std::swap(window, reader);
        return ReadBytes(dir / "back.bin");
    }

    const std::string original = SampleBytes(204800);
};

// The two changes leave different traces. A rename puts another file at the path while the open
// descriptor still reads the old one; an edit in place keeps the same file and size, and only its
// times and bytes differ.
TEST_F(SourceWipe, ASourceChangedDuringTheRunIsNeitherEncryptedNorWiped)
{
    const std::string newVersion = SampleBytes(204800, 5);
    const struct {
        const char* name;
        std::function<void(const std::string&, const std::string&)> change;
    } cases[] = {
        {"an editor saves a new version over it",
            [](const std::string& path, const std::string& data) {
                WriteBytes(path + ".tmp", data);
                std::filesystem::rename(path + ".tmp", path);
            }},
        {"edited in place at the same size",
            [](const std::string& path, const std::string& data) {
                // Opening for both reading and writing does not truncate, so overwriting 100 bytes
                // leaves the size at 204800.
                std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
                f.write(data.data(), 100);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = FakeMainWindow();
        // Comes after the new window, which has lost the deletion options, and puts the original
        // source back.
        SetUp();
        window.onYield = [&](int n) {
            if (n == 1)
                c.change(source, newVersion);
        };
        Encrypt(source, container);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::ChangedWhileRead(source)}}));
        EXPECT_EQ(window.result, "Ошибка");
        EXPECT_FALSE(std::filesystem::exists(container)) << "no container of a version that never was";
        ASSERT_TRUE(std::filesystem::exists(source));
        // Only the first 100 bytes are new in both cases; the in-place edit leaves the rest as it
        // was.
        EXPECT_TRUE(ReadBytes(source).substr(0, 100) == newVersion.substr(0, 100)) << "the new version is kept";
    }
}

TEST_F(SourceWipe, ASourceGrowingByWholeBlocksFailsTheRun)
{
    window.onYield = [&](int n) {
        if (n == 1) {
            // Adds half the original size again, 204800 + 102400 = 307200, so the growth leaves no
            // odd remainder at the end.
            std::ofstream(source, std::ios::app | std::ios::binary) << SampleBytes(102400, 3);
        }
    };
    Encrypt(source, container);
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::ReadFailed(source)}}));
    ASSERT_GE(window.events.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(window.events.end() - 2, window.events.end()),
        (std::vector<std::string>{"error: " + Texts::ReadFailed(source), "result: Ошибка"}))
        << "the box first, then the result line";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"doc.bin"}) << "no container, the source kept";
    EXPECT_EQ(std::filesystem::file_size(source), 307200u);
}

// Wiping through either kind of link would destroy data that is still reachable under another
// name. Encryption itself goes through and the container is good; only the wipe is refused. The
// source has two names in both rows, so the first also shows that a symbolic link is reported as
// such.
TEST_F(SourceWipe, LinksAreNeverFollowedIntoAWipe)
{
    std::filesystem::create_symlink(source, dir / "soft");
    ASSERT_EQ(::link(source.c_str(), (dir / "hard").c_str()), 0);
    const struct {
        std::string chosen;
        std::string box;
    } cases[] = {
        {dir / "soft", Texts::IsSymbolicLink(dir / "soft")},
        {dir / "hard", Texts::HasOtherNames(dir / "hard")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        window.boxes.clear();
        Encrypt(c.chosen, container);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, c.box}}));
        EXPECT_TRUE(Decrypted() == original);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "soft"));
    EXPECT_TRUE(ReadBytes(source) == original);
    EXPECT_TRUE(ReadBytes(dir / "hard") == original);
}

TEST_F(SourceWipe, AnUnchangedSourceIsWipedWhileStillHeldOpen)
{
    // The descriptor the run read from is still open during the wipe.
    window.onYield = [&](int n) {
        if (n == 3) {
            int open = 0;
            // Entries here are links to the files that are open. The error code form is used
            // because a descriptor, such as the one listing this folder, may not resolve or may be
            // gone.
            for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
                std::error_code error;
                if (std::filesystem::read_symlink(fd.path(), error) == source)
                    ++open;
            }
            EXPECT_EQ(open, 2) << "the run's descriptor and the wipe's";
        }
    };
    Encrypt(source, container);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(window.result, "Готово");
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_TRUE(Decrypted() == original);
}

// The new version arrives just before the real rename or unlink of the source, later than any
// check made before that call could notice.
TEST_F(SourceWipe, ANewVersionSavedAtTheLastMomentIsKept)
{
    RecordingCalls calls;
    const std::string newVersion = SampleBytes(3000, 8);
    bool saved = false;
    // Serves both hooks and acts once, at whichever call touches doc.bin first; the name test
    // passes over calls on other files. Its own rename goes straight to the library, not through
    // the recorded calls, so it cannot trigger itself.
    auto save = [&](const std::string& path) {
        if (saved || std::filesystem::path(path).filename() != "doc.bin")
            return;
        saved = true;
        WriteBytes(dir / "doc.bin.new", newVersion);
        std::filesystem::rename(dir / "doc.bin.new", source);
    };
    calls.beforeRename = [&](const std::string& from, const std::string&) { save(from); };
    calls.beforeUnlink = save;
    Encrypt(source, container);
    EXPECT_TRUE(saved);
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::ReplacedDuringWipe(source)}}));
    EXPECT_TRUE(ReadBytes(source) == newVersion);
    // Nothing set aside during the wipe may remain under another name. Checked before the
    // decryption below adds a file.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.bin", "doc.coded"}));
    EXPECT_TRUE(Decrypted() == original);
}

} // namespace

/*
 * Runs encryption with source deletion switched on against real files and checks what is left of
 * the source and of the container. The fixture writes a source dated an hour back and sets the
 * deletion flags; the tests then call Encrypt and compare message boxes, result line and bytes on
 * disk. Interference by other programs comes in through window.onYield, which must be set before
 * Encrypt because it fires during that call.
 */
#include "coded_file_fixture.h"
#include "recording_calls.h"
#include "texts.h"
#include "windows_files.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

// Encryption with "delete the source" through the Win32 layer: only the very
// file that was read, and only while it is unchanged, is ever wiped.

namespace {

using Box = FakeMainWindow::Box;

class WindowsSourceWipe : public CodedFile {
protected:
    const std::string source = dir / "doc.bin";
    const std::string container = dir / "doc.coded";

    void SetUp() override
    {
        // Without the confirmation question a successful run shows no box at all, so tests can
        // compare the whole list of boxes.
        window.deleteSource = window.noDeleteConfirm = true;
        WriteBytes(source, original);
        // File times tick coarsely; an old time makes any change visible.
        std::filesystem::last_write_time(
            PathOf(source), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }

    std::string Decrypted()
    {
        // The decryption reports to a window of its own; the second swap brings back the boxes and
        // result of the run being checked.
        FakeMainWindow reader;
        std::swap(window, reader);
        Decrypt(container, dir / "back.bin");
        std::swap(window, reader);
        return ReadBytes(dir / "back.bin");
    }

    const std::string original = SampleBytes(204800);
};

TEST_F(WindowsSourceWipe, ASourceChangedDuringTheRunIsNeitherEncryptedNorWiped)
{
    // As long as the original, so the file size alone cannot give the change away.
    const std::string newVersion = SampleBytes(204800, 5);
    const struct {
        const char* name;
        std::function<void()> change;
        std::string keptAt, kept;
    } cases[] = {
        {"moved to a backup and saved anew, as many editors save",
            [&] {
                EXPECT_TRUE(::MoveFileW(Wide(source).c_str(), Wide(dir / "doc.bak").c_str()));
                WriteBytes(source, newVersion);
            },
            source, newVersion},
        {"written in place at the same size", [&] { WriteInPlace(source, newVersion.substr(0, 100)); }, source,
            newVersion.substr(0, 100) + original.substr(100)},
        {"renamed away", [&] { EXPECT_TRUE(::MoveFileW(Wide(source).c_str(), Wide(dir / "moved.bin").c_str())); },
            dir / "moved.bin", original},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = FakeMainWindow();
        // The new window has lost the deletion flags, and the case before may have moved or
        // rewritten the source, so both are set up again.
        SetUp();
        window.onYield = [&](int n) {
            if (n == 1)
                c.change();
        };
        Encrypt(source, container);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::ChangedWhileRead(source)}}));
        EXPECT_EQ(window.result, "Ошибка");
        EXPECT_FALSE(std::filesystem::exists(PathOf(container))) << "no container of a version that never was";
        EXPECT_TRUE(ReadBytes(c.keptAt) == c.kept) << "kept byte for byte";
        if (std::filesystem::exists(PathOf(dir / "doc.bak"))) {
            EXPECT_TRUE(ReadBytes(dir / "doc.bak") == original) << "the old version is kept too";
        }
        // Leftovers would be taken for the next case's own files; removing a name that does not
        // exist is no error.
        std::filesystem::remove(PathOf(dir / "moved.bin"));
        std::filesystem::remove(PathOf(dir / "doc.bak"));
    }
}

TEST_F(WindowsSourceWipe, AnUnchangedSourceIsReopenedThroughItsHandleAndWiped)
{
    RecordingCalls calls;
    Encrypt(source, container);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(window.result, "Готово");
    EXPECT_FALSE(std::filesystem::exists(PathOf(source)));
    // The source opened once by name; the wipe reopens that very file.
    EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "open"), 1);
    EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "reopen"), 1);
    // No rename or flush follows the last deletion mark, so the container needs nothing more once
    // the source goes.
    EXPECT_EQ(calls.NamesAndSyncs().back(), "delete");
    EXPECT_TRUE(Decrypted() == original);
}

TEST_F(WindowsSourceWipe, ASourceAnotherProgramHoldsWithoutDeleteSharingIsKept)
{
    // Opened by another program during the run, the way most programs open a
    // file they read: its name cannot be deleted while that lasts.
    std::optional<HeldFile> other;
    window.onYield = [&](int n) {
        if (n == 1)
            other.emplace(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    };
    Encrypt(source, container);
    // Held until Encrypt has returned, so the handle also covers the wipe at its end.
    other.reset();
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotWipe(source)}}));
    EXPECT_TRUE(ReadBytes(source) == original) << "not a byte overwritten";
    EXPECT_TRUE(Decrypted() == original);
}

} // namespace

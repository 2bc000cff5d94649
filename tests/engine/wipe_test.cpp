/*
 * Runs WipeFile on real files in a temporary folder and checks what the user is told, which bytes
 * end up in the file and in what order the system calls come. FakeMainWindow keeps the messages,
 * result and progress, while RecordingCalls logs the calls and can make one fail or run a hook
 * just before it. The expected bytes come from Pattern and StateAfter, which replay the keystream,
 * so a test that compares contents must set or note KeyState before the wipe moves it on. Later
 * tests use the hooks to change the folder while a wipe is under way.
 */
#include "fake_main_window.h"
#include "file_size_limit.h"
#include "keystream.h"
#include "recording_calls.h"
#include "shared_state.h"
#include "test_files.h"
#include "texts.h"
#include "wipe.h"
#include "wipe_patterns.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

using Box = FakeMainWindow::Box;

// The private name the first rename in the log moved a file to.
std::string HiddenNameIn(const std::vector<std::string>& log)
{
    // rfind from position 0 matches only at the start of the entry. An entry reads "rename old
    // new", so what follows the last space is the new name; this holds as long as the new name has
    // no space in it.
    for (const auto& entry : log)
        if (entry.rfind("rename ", 0) == 0)
            return entry.substr(entry.find_last_of(' ') + 1);
    return {};
}

// GoogleTest builds a new fixture for each test, so the folder and the window start fresh. Tests
// that loop over several cases assign a new FakeMainWindow themselves, or boxes and results of one
// case would show up in the next.
class Wipe : public ::testing::Test {
protected:
    TempDir dir;
    FakeMainWindow window;
};

TEST_F(Wipe, OverwritesFiveTimesEachForcedToDiskThenDeletes)
{
    // An empty file, less than a block, exactly one block, one byte more, and two blocks with a
    // tail of 45200 bytes.
    for (std::int64_t size : {0, 1, 102400, 102401, 250000}) {
        SCOPED_TRACE(size);
        window = FakeMainWindow();
        RecordingCalls calls;
        std::string lastContents;
        // The last chance to see the overwritten bytes, as the file is gone when WipeFile returns.
        // The hook is given the private name, since the file no longer goes by victim.dat at that
        // point.
        calls.beforeUnlink = [&](const std::string& name) { lastContents = ReadBytes(dir / name); };
        const std::string path = dir / "victim.dat";
        WriteBytes(path, SampleBytes(static_cast<std::size_t>(size)));
        FoldPassword("any");
        const double start = KeyState;

        WipeFile(window, path);

        EXPECT_TRUE(window.boxes.empty());
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(window.result, "Готово");
        EXPECT_EQ(window.status, "Удаление файла victim.dat\rРазмер: " + std::to_string(size / 1024) + " КБ.");
        EXPECT_EQ(window.repaints, 5);
        // The division comes first, so a partial block adds no step: 250000 / 102400 is 2, giving
        // 10, while 102401 gives 5 and sizes 0 and 1 give 0.
        const std::int64_t maximum = size / BlockSize * 5;
        EXPECT_EQ(window.progressMaxHistory, std::vector<std::int64_t>(5, maximum));
        EXPECT_EQ(window.highestPosition, maximum);
        EXPECT_EQ(window.progressPosition, 0);
        // One block is drawn per pass whatever the size, even for the empty file, and a longer
        // file gets the same block repeated.
        EXPECT_EQ(KeyState, StateAfter(start, 5 * BlockSize)) << "draws 5 x BlockSize bytes";

        std::string expected;
        const std::string fifth = Pattern(start, 5);
        // For 102401 bytes two copies are joined and cut back to size; for an empty file the loop
        // never runs.
        while (static_cast<std::int64_t>(expected.size()) < size)
            expected += fifth;
        expected.resize(static_cast<std::size_t>(size));
        EXPECT_TRUE(lastContents == expected) << "last content is the fifth pattern";

        // One open; every pass forced to the disk before the next and before
        // the deletion, which takes the name away to a private one first: a
        // random one of the name's own length, which tells nothing of it.
        const std::string hidden = HiddenNameIn(calls.log);
        EXPECT_EQ(hidden.size(), std::string("victim.dat").size()) << hidden;
        EXPECT_NE(hidden, "victim.dat");
        // The dot is not in this set, so the extension must not survive either.
        EXPECT_EQ(hidden.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << hidden;
        // The five syncs are expected for the empty file too, although it has no bytes to write.
        std::vector<std::string> syncs(5, "fsync file");
        syncs.insert(syncs.end(), {"rename victim.dat " + hidden, "unlink " + hidden});
        EXPECT_EQ(calls.NamesAndSyncs(), syncs);
        EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "open"), 1);
        if (size > 0) {
            std::vector<std::string> order = {"open"};
            for (int i = 0; i < 5; ++i)
                order.insert(order.end(), {"write", "fsync file"});
            order.insert(order.end(), {"rename victim.dat " + hidden, "unlink " + hidden});
            EXPECT_EQ(calls.Collapsed(), order);
        }
    }
}

TEST_F(Wipe, WritesCutShortAreCarriedOnToTheEnd)
{
    RecordingCalls calls;
    // A block of 102400 bytes now needs at least three writes, such as 40000, 40000 and 22400.
    // Each has to go on in the pattern where the last one stopped, or the contents compared below
    // would be shifted.
    calls.writeLimit = 40000;
    std::string lastContents;
    calls.beforeUnlink = [&](const std::string& name) { lastContents = ReadBytes(dir / name); };
    const std::string path = dir / "f.bin";
    WriteBytes(path, SampleBytes(250000));
    KeyState = 0.125;
    WipeFile(window, path);
    EXPECT_EQ(window.result, "Готово");
    const std::string fifth = Pattern(0.125, 5);
    EXPECT_TRUE(lastContents == fifth + fifth + fifth.substr(0, 250000 - 2 * 102400)) << "tail overwritten too";
}

TEST_F(Wipe, FileThatCannotBeOpenedIsReportedAndKept)
{
    std::filesystem::create_directory(dir / "folder");
    WriteBytes(dir / "target", "keep");
    for (const std::string& path : {dir / "missing.txt", dir / "folder"}) {
        SCOPED_TRACE(path);
        window = FakeMainWindow();
        // Status, result and KeyState get recognisable values first, so that a wipe which cleared
        // them before failing to open the file would be noticed.
        window.status = "earlier";
        window.result = "Готово";
        KeyState = 0.25;
        WipeFile(window, path);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotWipe(path)}}));
        // The wording is spelled out because the check above takes its text from Texts and would
        // accept any change made there.
        EXPECT_EQ(window.boxes[0].text, "Ошибка!\rФайл " + Texts::FileNameOf(path) +
                                            " невозможно удалить.\rУбедитесь, что он не защищен от записи и не "
                                            "используется другими приложениями.");
        EXPECT_EQ(KeyState, 0.25) << "nothing drawn";
        EXPECT_EQ(window.status, "earlier");
        EXPECT_EQ(window.result, "Готово");
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

TEST_F(Wipe, RefusesLinksAndFilesWithOtherNames)
{
    const std::string data = SampleBytes(150000);
    WriteBytes(dir / "target", data);
    std::filesystem::create_symlink(dir / "target", dir / "soft");
    WriteBytes(dir / "shared", data);
    // Gives the file a second name. Without it the file would be an ordinary one and the wipe
    // would go through, hence the ASSERT.
    ASSERT_EQ(::link((dir / "shared").c_str(), (dir / "other-name").c_str()), 0);
    const struct {
        std::string path;
        std::string box;
    } cases[] = {
        {dir / "soft", "Ошибка!\rФайл soft является символической ссылкой.\r"
                       "Ни ссылка, ни файл, на который она указывает, не изменены."},
        {dir / "shared", "Ошибка!\rФайл shared имеет другие имена (жесткие ссылки).\r"
                         "Перезапись уничтожила бы его и под ними, поэтому он не изменен."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        window = FakeMainWindow();
        KeyState = 0.25;
        WipeFile(window, c.path);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, c.box}}));
        EXPECT_EQ(KeyState, 0.25) << "nothing drawn";
        EXPECT_EQ(window.result, "");
    }
    // The link must still be a link, and the data must be intact under each name, the link's
    // target included.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "soft"));
    EXPECT_TRUE(ReadBytes(dir / "target") == data);
    EXPECT_TRUE(ReadBytes(dir / "shared") == data);
    EXPECT_TRUE(ReadBytes(dir / "other-name") == data);
}

TEST_F(Wipe, FileSwappedForALinkMidWipeOverwritesOnlyTheChosenFile)
{
    const std::string path = dir / "f.bin";
    WriteBytes(path, SampleBytes(204800));
    const std::string bystander = SampleBytes(204800, 9);
    WriteBytes(dir / "bystander", bystander);
    KeyState = 0.5;
    // Two blocks a pass: after the first yield of pass 2 the chosen file is
    // moved away and the path made a link to another file.
    window.onYield = [&](int n) {
        // Yields are counted over the whole wipe: pass 1 gives 1 and 2, so 3 falls in pass 2.
        // Acting on one number only keeps the rename from being tried again when f.bin is already
        // a link.
        if (n == 3) {
            std::filesystem::rename(path, dir / "moved.bin");
            std::filesystem::create_symlink(dir / "bystander", path);
        }
    };
    WipeFile(window, path);
    EXPECT_EQ(window.boxes,
        (std::vector<Box>{{Box::Error, "Ошибка!\rФайл f.bin был переименован или заменен во время удаления.\r"
                                       "Он перезаписан, но не удален."}}));
    EXPECT_EQ(window.result, "");
    // Holds only if the later passes write to the file opened at the start; opening the path again
    // would follow the link to this one.
    EXPECT_TRUE(ReadBytes(dir / "bystander") == bystander);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    const std::string fifth = Pattern(0.5, 5);
    EXPECT_TRUE(ReadBytes(dir / "moved.bin") == fifth + fifth) << "all five passes went to the chosen file";
}

TEST_F(Wipe, FailuresLeaveTheFileInPlace)
{
    // A 300000-byte file takes three blocks a pass, so writes 1 to 3 belong to pass 1, 4 to 6 to
    // pass 2, and the 7th opens pass 3. There is one fsync a pass, so the 2nd ends pass 2. Zero
    // means that call is not made to fail.
    const struct {
        const char* name;
        int failWrite, failFsync;
    } cases[] = {
        {"write on pass 3", 7, 0},
        {"fsync of pass 2", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = FakeMainWindow();
        RecordingCalls calls;
        calls.failWrite = c.failWrite;
        calls.failFsync = c.failFsync;
        const std::string path = dir / "f.bin";
        WriteBytes(path, SampleBytes(300000));
        WipeFile(window, path);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotWipe(path)}}));
        EXPECT_EQ(window.result, "");
        EXPECT_EQ(std::filesystem::file_size(path), 300000u);
        EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "unlink f.bin"), 0);
    }

    const std::string path = dir / "g.bin";
    WriteBytes(path, SampleBytes(300000));
    {
        // Set only after the file is written, as 300000 bytes would not fit under it. The second
        // block spans bytes 102400 to 204799 and so crosses the limit in the first pass. The scope
        // lifts the limit before the checks.
        FileSizeLimit limit(150000);
        WipeFile(window, path);
    }
    // The window still holds the box of the last case above, so only the newest one is looked at.
    EXPECT_EQ(window.boxes.back(), (Box{Box::Error, Texts::CannotWipe(path)}));
    EXPECT_EQ(std::filesystem::file_size(path), 300000u);
}

// The moment before the name goes: the first rename or unlink of `name`,
// whichever way the wipe removes it, runs `change` once.
void JustBeforeRemoving(RecordingCalls& calls, const std::string& name, std::function<void()> change)
{
    // Both hooks share this one function, so whichever fires first uses it up for the other. The
    // hooks outlive this call, which is why they hold a shared pointer and copies instead of
    // references.
    auto once = std::make_shared<std::function<void()>>(std::move(change));
    auto fire = [once] {
        // The function is taken out before it runs, so a rename made by the change itself cannot
        // start it again.
        if (*once)
            std::exchange(*once, nullptr)();
    };
    calls.beforeRename = [=](const std::string& from, const std::string&) {
        if (std::filesystem::path(from).filename() == name)
            fire();
    };
    calls.beforeUnlink = [=](const std::string& path) {
        if (std::filesystem::path(path).filename() == name)
            fire();
    };
}

// With and without RENAME_NOREPLACE, which some file systems refuse.
const struct RenameKind {
    const char* name;
    bool refuseNoReplace;
} RenameKinds[] = {{"renameat2", false}, {"plain rename after a look", true}};

// The name is taken over after the five passes, just before the wipe acts on it. A rename that
// goes ahead then carries off the editor's file, so the wipe has to notice this and bring it back
// under its own name.
TEST_F(Wipe, AFileSavedOverTheNameAtTheLastMomentIsKept)
{
    for (const auto& kind : RenameKinds) {
        SCOPED_TRACE(kind.name);
        window = FakeMainWindow();
        RecordingCalls calls;
        calls.refuseNoReplace = kind.refuseNoReplace;
        const std::string path = dir / "notes.txt";
        WriteBytes(path, SampleBytes(150000));
        const std::string newVersion = SampleBytes(1000, 7);
        // An editor saves: a new file renamed over the name.
        JustBeforeRemoving(calls, "notes.txt", [&] {
            WriteBytes(dir / "notes.txt~", newVersion);
            std::filesystem::rename(dir / "notes.txt~", path);
        });
        WipeFile(window, path);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::ReplacedDuringWipe(path)}}));
        EXPECT_TRUE(ReadBytes(path) == newVersion) << "the new version is kept byte for byte";
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"notes.txt"}) << "no private name left behind";
        // The next kind must start from an empty folder, because the check of the names expects a
        // single entry.
        std::filesystem::remove(path);
    }
}

TEST_F(Wipe, AFolderSwappedForALinkAtTheLastMomentRedirectsNothing)
{
    // Run in a folder another user can write: just before the removal the
    // chosen file's folder is moved away and a link to a folder the user
    // cannot reach put in its place, holding a file of the same name.
    for (const auto& kind : RenameKinds) {
        SCOPED_TRACE(kind.name);
        window = FakeMainWindow();
        RecordingCalls calls;
        calls.refuseNoReplace = kind.refuseNoReplace;
        std::filesystem::create_directories(dir / "shared");
        std::filesystem::create_directories(dir / "private");
        const std::string bystander = SampleBytes(5000, 3);
        WriteBytes(dir / "private/report.pdf", bystander);
        WriteBytes(dir / "shared/report.pdf", SampleBytes(150000));
        JustBeforeRemoving(calls, "report.pdf", [&] {
            std::filesystem::rename(dir / "shared", dir / "moved");
            std::filesystem::create_directory_symlink(dir / "private", dir / "shared");
        });
        WipeFile(window, dir / "shared/report.pdf");
        // No error is due here: the chosen file was deleted, though its folder now has another
        // path. That needs a removal tied to the folder itself, since the old path leads to the
        // bystander.
        EXPECT_TRUE(window.boxes.empty());
        EXPECT_EQ(window.result, "Готово");
        EXPECT_TRUE(ReadBytes(dir / "private/report.pdf") == bystander) << "the file behind the link is untouched";
        EXPECT_TRUE(std::filesystem::is_empty(dir / "moved")) << "the chosen file went, from its own folder";
        // Removes the link alone and leaves the folder behind it, so both names are free for the
        // next kind.
        std::filesystem::remove(dir / "shared");
        std::filesystem::remove_all(dir / "moved");
        std::filesystem::remove_all(dir / "private");
    }
}

// The file has one name when the wipe starts, so the refusal of hard links at the start cannot
// catch this; the names have to be counted again before the deletion.
TEST_F(Wipe, AFileThatGainsAnotherNameDuringTheWipeIsNotDeleted)
{
    const std::string path = dir / "f.bin";
    WriteBytes(path, SampleBytes(204800));
    KeyState = 0.5;
    window.onYield = [&](int n) {
        if (n == 3) {
            ASSERT_EQ(::link(path.c_str(), (dir / "second-name").c_str()), 0);
        }
    };
    WipeFile(window, path);
    EXPECT_EQ(window.boxes,
        (std::vector<Box>{{Box::Error, "Ошибка!\rФайл f.bin перезаписан, но не удален:\r"
                                       "во время удаления у него появилось другое имя (жесткая ссылка)."}}));
    // Unlike the swapped file above, which leaves the result empty, this case sets one.
    EXPECT_EQ(window.result, "Ошибка");
    const std::string fifth = Pattern(0.5, 5);
    // The link appears in pass 2 and the remaining passes still run, so both names show the fifth
    // pattern.
    EXPECT_TRUE(ReadBytes(path) == fifth + fifth) << "overwritten five times, the name kept";
    EXPECT_TRUE(ReadBytes(dir / "second-name") == fifth + fifth);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"f.bin", "second-name"}));
}

} // namespace

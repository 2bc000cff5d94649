#include "fake_main_window.h"
#include "keystream.h"
#include "recording_calls.h"
#include "shared_state.h"
#include "test_files.h"
#include "texts.h"
#include "wipe.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Box = FakeMainWindow::Box;

// Where the keystream stands after `count` more bytes from `state`.
double StateAfter(double state, std::int64_t count)
{
    double saved = KeyState;
    KeyState = state;
    for (std::int64_t i = 0; i < count; ++i)
        NextKeyByte();
    std::swap(saved, KeyState);
    return saved;
}

// The pattern of pass `pass` (1-based) of a wipe starting from `state`.
std::string Pattern(double state, int pass)
{
    double saved = KeyState;
    KeyState = StateAfter(state, (pass - 1) * BlockSize);
    std::string pattern(static_cast<std::size_t>(BlockSize), '\0');
    for (auto& b : pattern)
        b = static_cast<char>(NextKeyByte());
    KeyState = saved;
    return pattern;
}

class Wipe : public ::testing::Test {
protected:
    TempDir dir;
    FakeMainWindow window;
};

TEST_F(Wipe, OverwritesFiveTimesEachForcedToDiskThenDeletes)
{
    for (std::int64_t size : {0, 1, 102400, 102401, 250000}) {
        SCOPED_TRACE(size);
        window = FakeMainWindow();
        RecordingCalls calls;
        std::string lastContents;
        calls.beforeUnlink = [&](const std::string& path) { lastContents = ReadBytes(path); };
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
        const std::int64_t maximum = size / BlockSize * 5;
        EXPECT_EQ(window.progressMaxHistory, std::vector<std::int64_t>(5, maximum));
        EXPECT_EQ(window.highestPosition, maximum);
        EXPECT_EQ(window.progressPosition, 0);
        EXPECT_EQ(KeyState, StateAfter(start, 5 * BlockSize)) << "draws 5 x BlockSize bytes";

        std::string expected;
        const std::string fifth = Pattern(start, 5);
        while (static_cast<std::int64_t>(expected.size()) < size)
            expected += fifth;
        expected.resize(static_cast<std::size_t>(size));
        EXPECT_TRUE(lastContents == expected) << "last content is the fifth pattern";

        // One open; every pass forced to the disk before the next and before
        // the deletion.
        std::vector<std::string> syncs(5, "fsync file");
        syncs.push_back("unlink victim.dat");
        EXPECT_EQ(calls.NamesAndSyncs(), syncs);
        EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "open"), 1);
        if (size > 0) {
            std::vector<std::string> order = {"open"};
            for (int i = 0; i < 5; ++i)
                order.insert(order.end(), {"write", "fsync file"});
            order.push_back("unlink victim.dat");
            EXPECT_EQ(calls.Collapsed(), order);
        }
    }
}

TEST_F(Wipe, WritesCutShortAreCarriedOnToTheEnd)
{
    RecordingCalls calls;
    calls.writeLimit = 40000;
    std::string lastContents;
    calls.beforeUnlink = [&](const std::string& path) { lastContents = ReadBytes(path); };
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
        window.status = "earlier";
        window.result = "Готово";
        KeyState = 0.25;
        WipeFile(window, path);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotWipe(path)}}));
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
    EXPECT_TRUE(ReadBytes(dir / "bystander") == bystander);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    const std::string fifth = Pattern(0.5, 5);
    EXPECT_TRUE(ReadBytes(dir / "moved.bin") == fifth + fifth) << "all five passes went to the chosen file";
}

TEST_F(Wipe, FailuresLeaveTheFileInPlace)
{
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
        FileSizeLimit limit(150000);
        WipeFile(window, path);
    }
    EXPECT_EQ(window.boxes.back(), (Box{Box::Error, Texts::CannotWipe(path)}));
    EXPECT_EQ(std::filesystem::file_size(path), 300000u);
}

} // namespace

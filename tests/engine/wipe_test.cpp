#include "fake_main_window.h"
#include "keystream.h"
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

TEST_F(Wipe, OverwritesFiveTimesThenDeletes)
{
    for (std::int64_t size : {0, 1, 102400, 102401, 250000}) {
        SCOPED_TRACE(size);
        window = FakeMainWindow();
        const std::string path = dir / "victim.dat";
        WriteBytes(path, SampleBytes(static_cast<std::size_t>(size)));
        // A second name keeps the overwritten data readable after the deletion.
        ASSERT_EQ(::link(path.c_str(), (dir / "witness").c_str()), 0);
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
        EXPECT_TRUE(ReadBytes(dir / "witness") == expected) << "last content is the fifth pattern";
        std::filesystem::remove(dir / "witness");
    }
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

TEST_F(Wipe, FailureOnALaterPassStopsWithoutDeleting)
{
    const std::string path = dir / "f.bin";
    WriteBytes(path, SampleBytes(204800));
    KeyState = 0.5;
    // Two blocks a pass, so yields 5 and 6 belong to pass 3; the file vanishes
    // then and pass 4 cannot open it.
    window.onYield = [&](int n) {
        if (n == 6)
            std::filesystem::rename(path, dir / "moved.bin");
    };
    WipeFile(window, path);
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotWipe(path)}}));
    EXPECT_EQ(KeyState, StateAfter(0.5, 3 * BlockSize));
    EXPECT_EQ(window.result, "");
    EXPECT_EQ(window.progressPosition, 6);
    std::string third = Pattern(0.5, 3);
    EXPECT_TRUE(ReadBytes(dir / "moved.bin") == third + third) << "pass 3 was completed and left in place";
}

TEST_F(Wipe, WriteFailureLeavesTheFileInPlace)
{
    const std::string path = dir / "f.bin";
    WriteBytes(path, SampleBytes(300000));
    {
        FileSizeLimit limit(150000);
        WipeFile(window, path);
    }
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotWipe(path)}}));
    EXPECT_EQ(window.result, "");
    EXPECT_EQ(std::filesystem::file_size(path), 300000u);
}

} // namespace

/*
 * Asks a run to stop at a chosen yield and checks what it leaves on disk and in the window.
 * StopAtYield() sets the request through window.onYield; the first test tries it on encryption and
 * decryption, the second calls WipeFile() directly.
 */
#include "coded_file_fixture.h"
#include "texts.h"
#include "wipe.h"

#include <filesystem>
#include <gtest/gtest.h>

// A run the user stops: nothing unfinished is left, and nothing is deleted.

namespace {

using Box = FakeMainWindow::Box;

class Stop : public CodedFile {
protected:
    // The request is recomputed at each yield, so it is false before the n-th and stays true from
    // there on.
    void StopAtYield(int n)
    {
        window.onYield = [this, n](int yield) { window.stopRequested = yield >= n; };
    }
};

TEST_F(Stop, AnEncryptionOrDecryptionLeavesNoOutputAndNeverWipes)
{
    const std::string data = SampleBytes(500000);
    WriteBytes(dir / "a.txt", data);
    Encrypt(dir / "a.txt", dir / "a.coded");
    // An existing file as the target: a stopped run must leave its old content in place as well.
    WriteBytes(dir / "old.bin", "previous");
    for (bool decrypt : {false, true}) {
        SCOPED_TRACE(decrypt);
        window = FakeMainWindow();
        window.deleteSource = window.noDeleteConfirm = true;
        // The hook belongs to the window just replaced, so it has to be set again for each case.
        StopAtYield(2);
        if (decrypt)
            Decrypt(dir / "a.coded", dir / "old.bin");
        else
            Encrypt(dir / "a.txt", dir / "old.bin");
        EXPECT_TRUE(window.boxes.empty());
        EXPECT_EQ(window.yields, 2) << "stops at the next block";
        EXPECT_EQ(window.result, "Остановлено");
        EXPECT_EQ(window.progressPosition, 0);
        EXPECT_EQ(ReadBytes(dir / "old.bin"), "previous");
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt", "old.bin"}));
        EXPECT_TRUE(ReadBytes(dir / "a.txt") == data);
    }
}

TEST_F(Stop, AWipeSaysTheFileWasPartlyOverwrittenAndKeepsIt)
{
    const std::string path = dir / "f.bin";
    const std::string data = SampleBytes(409600);
    WriteBytes(path, data);
    StopAtYield(6);
    WipeFile(window, path);
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, "Удаление файла f.bin остановлено.\r"
                                                           "Файл перезаписан частично и не удален."}}));
    EXPECT_EQ(window.result, "Остановлено");
    EXPECT_EQ(window.yields, 6);
    const std::string now = ReadBytes(path);
    EXPECT_EQ(now.size(), data.size()) << "kept under its name, same size";
    EXPECT_TRUE(now != data);
}

} // namespace

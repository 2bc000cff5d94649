// A round trip through a source of more than 2 GiB: every size, position and
// progress count must be 64-bit. Slow (it enciphers 4 GiB), so it has a test
// program of its own.
#include "coded_file.h"
#include "fake_main_window.h"
#include "keystream.h"
#include "shared_state.h"
#include "test_files.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// 2147483748 bytes, 101 more than a signed 32-bit integer can hold. The operand is widened before
// the shift, because 1 << 31 in a 32-bit int would not give 2147483648.
constexpr std::int64_t Size = (std::int64_t{1} << 31) + 100;
constexpr std::int64_t MarkerOffset = (std::int64_t{1} << 31) + 50;

void PutAt(const std::string& path, std::int64_t offset, const std::string& bytes)
{
    // Opening with in as well as out keeps the bytes already there; out alone would empty the
    // file. The file must exist, as this mode creates none.
    std::fstream file(PathOf(path), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

std::string GetAt(const std::string& path, std::int64_t offset, std::size_t size)
{
    std::string bytes(size, '\0');
    std::ifstream file(PathOf(path), std::ios::binary);
    file.seekg(offset);
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    EXPECT_EQ(file.gcount(), static_cast<std::streamsize>(size)) << path;
    return bytes;
}

TEST(LargeFile, RoundTripsASourceOfMoreThanTwoGibibytes)
{
    TempDir dir;
    const std::string source = dir / "big.img", container = dir / "big.coded", plain = dir / "back.img";
    WriteBytes(source, "");
    std::filesystem::resize_file(source, static_cast<std::uintmax_t>(Size));
    PutAt(source, 0, "HEAD");
    PutAt(source, MarkerOffset, "TAIL-MARKER");

    FakeMainWindow window;
    Password = "large";
    FoldPassword(Password);
    DecryptMode = false;
    window.saveAnswers.push_back(container);
    ProcessFile(window, source);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(window.result, "Готово");
    EXPECT_EQ(window.progressMaxHistory, std::vector<std::int64_t>{Size / BlockSize});
    EXPECT_EQ(window.highestPosition, Size / BlockSize);
    // Two 4-byte length fields, 5 bytes of password ("large") and 7 of file name ("big.img") come
    // before contents as long as the source.
    EXPECT_EQ(std::filesystem::file_size(container), static_cast<std::uintmax_t>(8 + 5 + 7 + Size));
    std::filesystem::remove(source);

    window = FakeMainWindow();
    // The encryption has moved the keystream on, so the password is folded again to start the
    // decryption from the same state.
    FoldPassword(Password);
    DecryptMode = true;
    window.saveAnswers.push_back(plain);
    ProcessFile(window, container);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(window.result, "Готово");
    EXPECT_EQ(std::filesystem::file_size(plain), static_cast<std::uintmax_t>(Size));
    EXPECT_EQ(GetAt(plain, 0, 8), std::string("HEAD\0\0\0\0", 8));
    // The length is given because the expected bytes hold zeros: 2 before the marker, 11 of
    // marker, 2 after.
    EXPECT_EQ(GetAt(plain, MarkerOffset - 2, 15), std::string("\0\0TAIL-MARKER\0\0", 15));
    EXPECT_EQ(GetAt(plain, Size - 1, 1), std::string(1, '\0'));
}

} // namespace

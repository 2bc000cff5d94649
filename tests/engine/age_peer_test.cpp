/*
 * Checks both directions against Debian's age: files written by ProcessFile are opened by the age
 * program, and the program's files, binary and armored, are opened by ProcessFile. RunAge types
 * the passphrase on a pseudo-terminal, while our side takes it from global state set before each
 * run. Comparing the plain bytes catches errors that our writer and reader might share.
 */
#include "age_file.h"
#include "age_peer.h"
#include "coded_file.h"
#include "cp1251.h"
#include "fake_main_window.h"
#include "keystream.h"
#include "shared_state.h"
#include "test_files.h"
#include "texts.h"

#include <gtest/gtest.h>

namespace {

constexpr std::size_t Chunk = 64 * 1024;
const std::string Passphrase = "Ключ от сейфа: 7 ёжиков";

class AgePeer : public ::testing::TestWithParam<std::size_t> {
protected:
    TempDir dir;

    // The flag is global, and RunOurs leaves it set after a decryption.
    void TearDown() override { PasswordIsUtf8 = false; }

    std::string RunOurs(bool decrypt, const std::string& source, const std::string& destination)
    {
        FakeMainWindow window;
        window.ageType = !decrypt;
        window.saveAnswers.push_back(destination);
        // Encryption takes the passphrase in windows-1251 and decryption in UTF-8; age gets the
        // UTF-8 bytes typed.
        Password = decrypt ? Passphrase : *Utf8ToCp1251(Passphrase);
        PasswordIsUtf8 = decrypt;
        FoldPassword(Password);
        DecryptMode = decrypt;
        ProcessFile(window, source);
        return window.result;
    }
};

TEST_P(AgePeer, AgeDecryptsWhatWeWrite)
{
    const std::string plain = SampleBytes(GetParam(), 5);
    WriteBytes(dir / "plain", plain);
    ASSERT_EQ(RunOurs(false, dir / "plain", dir / "ours.age"), Texts::Done);
    // The first argument is only argv[0]; the program's path is fixed at build time.
    const AgeRun age = RunAge({"age", "-d", "-o", dir / "theirs", dir / "ours.age"}, Passphrase);
    ASSERT_EQ(age.exitCode, 0) << age.terminal;
    EXPECT_EQ(ReadBytes(dir / "theirs"), plain);
}

TEST_P(AgePeer, WeDecryptWhatAgeWrites)
{
    const std::string plain = SampleBytes(GetParam(), 6);
    WriteBytes(dir / "plain", plain);
    const AgeRun age = RunAge({"age", "-p", "-o", dir / "theirs.age", dir / "plain"}, Passphrase);
    ASSERT_EQ(age.exitCode, 0) << age.terminal;
    ASSERT_EQ(RunOurs(true, dir / "theirs.age", dir / "ours"), Texts::Done);
    EXPECT_EQ(ReadBytes(dir / "ours"), plain);
}

// An empty file, one exactly full chunk, one byte more, and several chunks with a short last one.
INSTANTIATE_TEST_SUITE_P(Sizes, AgePeer, ::testing::Values(0, Chunk, Chunk + 1, 3 * Chunk + 17),
    [](const auto& info) { return "Bytes" + std::to_string(info.param); });

TEST(AgePeerArmor, WeDecryptWhatAgeWritesArmored)
{
    TempDir dir;
    const std::string plain = SampleBytes(2 * Chunk + 3, 8);
    WriteBytes(dir / "plain", plain);
    const AgeRun age = RunAge({"age", "-p", "-a", "-o", dir / "theirs.age", dir / "plain"}, Passphrase);
    ASSERT_EQ(age.exitCode, 0) << age.terminal;
    ASSERT_TRUE(ReadBytes(dir / "theirs.age").starts_with("-----BEGIN AGE ENCRYPTED FILE-----"));
    FakeMainWindow window;
    window.saveAnswers.push_back(dir / "ours");
    Password = Passphrase;
    PasswordIsUtf8 = true;
    DecryptMode = true;
    ProcessFile(window, dir / "theirs.age");
    // Reset before the assertion, which would leave the test at once; there is no fixture here to
    // do it.
    PasswordIsUtf8 = false;
    ASSERT_EQ(window.result, Texts::Done);
    EXPECT_EQ(ReadBytes(dir / "ours"), plain);
}

} // namespace

// fixtures/letter.coded is the container the x86-64 build wrote, through its
// x87 keystream, for fixtures/letter.txt. Every build, whatever its processor
// and keystream implementation, must read it back and write it again byte for
// byte: run on x86, on ARM and on Windows (under wine), these tests prove that
// containers move between the three in both directions.
#include "coded_file_fixture.h"
#include "keystream.h"
#include "keystream_check.h"
#include "shared_state.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Box = FakeMainWindow::Box;

// "Ключ-ARM/x86" in windows-1251: bytes above 0x7F, which a char holds as
// negative numbers on x86 and as positive ones on ARM.
const std::string FixturePassword = "\xCA\xEB\xFE\xF7-ARM/x86";
const std::string PlainName = "letter.txt";
const std::string PlainPath = std::string(ENGINE_FIXTURES) + "/letter.txt";
const std::string ContainerPath = std::string(ENGINE_FIXTURES) + "/letter.coded";

// The keystream implementations this build has: the default one, and on x86
// also the integer step the x87 falls back to.
std::vector<bool> ForcedIntegerStep()
{
#if ULMAVEX_X87_STEP
    return {false, true};
#else
    return {false};
#endif
}

class CommittedContainer : public CodedFile {
protected:
    void SetUp() override
    {
        plain = ReadBytes(PlainPath);
        container = ReadBytes(ContainerPath);
        ASSERT_GT(plain.size(), 1000u) << PlainPath;
        // Two length fields, the password, the stored name and the contents.
        ASSERT_EQ(container.size(), 4 + FixturePassword.size() + 4 + PlainName.size() + plain.size()) << ContainerPath;
    }

    std::string plain, container;
};

TEST_F(CommittedContainer, DecryptsToTheCommittedPlainFile)
{
    for (bool forceInteger : ForcedIntegerStep()) {
        SCOPED_TRACE(forceInteger ? "integer step forced" : "default step");
        window = FakeMainWindow();
        StepChoice step(forceInteger);
        Decrypt(ContainerPath, dir / "back.txt", FixturePassword);
        if (forceInteger) {
            EXPECT_TRUE(PortableStepInUse);
        }
        EXPECT_EQ(window.boxes, std::vector<Box>{});
        EXPECT_EQ(window.result, "Готово");
        ASSERT_EQ(window.saveRuns.size(), 1u);
        EXPECT_EQ(window.saveRuns[0].nameHeld, PlainName);
        EXPECT_TRUE(ReadBytes(dir / "back.txt") == plain);
    }
}

TEST_F(CommittedContainer, EncryptingThePlainFileGivesItByteForByte)
{
    for (bool forceInteger : ForcedIntegerStep()) {
        SCOPED_TRACE(forceInteger ? "integer step forced" : "default step");
        window = FakeMainWindow();
        StepChoice step(forceInteger);
        Encrypt(PlainPath, dir / "letter.coded", FixturePassword);
        if (forceInteger) {
            EXPECT_TRUE(PortableStepInUse);
        }
        EXPECT_EQ(window.boxes, std::vector<Box>{});
        EXPECT_EQ(window.result, "Готово");
        EXPECT_TRUE(ReadBytes(dir / "letter.coded") == container);
    }
    EXPECT_TRUE(ReadBytes(PlainPath) == plain) << "the source is left as it was";
}

TEST_F(CommittedContainer, FollowsTheLayoutWithThisBuildsKeystream)
{
    EXPECT_TRUE(container == ExpectedContainer(FixturePassword, PlainName, plain));
    Decrypt(ContainerPath, dir / "back.txt", "\xCA\xEB\xFE\xF7-arm/x86");
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, "Неверный пароль!"}}));
    EXPECT_TRUE(window.saveRuns.empty());
}

} // namespace

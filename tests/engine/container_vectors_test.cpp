// Every container in vectors/ decrypted with the password its .expect file
// names, and held against what that file says: the outcome, the name offered
// in the save dialog, and the size and SHA-256 of the contents written.
#include "coded_file_fixture.h"
#include "sha256.h"
#include "texts.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using Box = FakeMainWindow::Box;

const std::filesystem::path VectorFolder = CONTAINER_VECTORS;

// The "key: value" lines of an .expect file; "#" lines are comments.
std::map<std::string, std::string> ReadExpectation(const std::filesystem::path& path)
{
    std::map<std::string, std::string> fields;
    // Binary mode leaves line ends as they are on each platform, so a carriage return in the file
    // would stay in the value.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // The split is at the first ": ", so a value may hold another one: "offered: a: b.txt"
        // gives key "offered" and value "a: b.txt".
        const auto colon = line.find(": ");
        if (line.empty() || line[0] == '#' || colon == std::string::npos)
            continue;
        fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return fields;
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST_F(CodedFile, EveryContainerVectorDecryptsAsItsExpectationSays)
{
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VectorFolder)) {
        if (entry.path().extension() != ".coded")
            continue;
        const std::string container = entry.path().string();
        SCOPED_TRACE(entry.path().filename().string());
        auto expect = ReadExpectation(std::filesystem::path(entry.path()).replace_extension(".expect"));
        // A missing .expect file reads as an empty map, so it stops the test here instead of
        // running with an empty password.
        ASSERT_TRUE(expect.count("outcome") && expect.count("password-hex"));
        // One fixture serves the whole loop. Without a new window and the removal of the old
        // output, the boxes, save runs and file of one vector would count against the next.
        window = FakeMainWindow();
        std::filesystem::remove(dir / "out");

        Decrypt(container, dir / "out", FromHex(expect["password-hex"]));

        // This reference stays valid when expect[...] inserts further down, because std::map does
        // not move its elements.
        const std::string& outcome = expect["outcome"];
        if (outcome == "done") {
            EXPECT_TRUE(window.boxes.empty());
            EXPECT_EQ(window.result, "Готово");
            // An assertion, not an expectation, since saveRuns[0] is read below.
            ASSERT_EQ(window.saveRuns.size(), 1u);
#ifdef _WIN32
            if (expect.count("offered-on-windows"))
                expect["offered"] = expect["offered-on-windows"];
#endif
            EXPECT_EQ(window.saveRuns[0].nameHeld, expect["offered"]);
            const std::string written = ReadBytes(dir / "out");
            EXPECT_EQ(std::to_string(written.size()), expect["contents-size"]);
            EXPECT_EQ(Sha256Hex(written), expect["contents-sha256"]);
        } else {
            // The text is chosen before the outcome is known to be valid; the assertion that
            // follows stops on an unknown word before the text is compared.
            const std::string box =
                outcome == "wrong-password" ? std::string(Texts::WrongPassword) : Texts::DamagedContainer(container);
            ASSERT_TRUE(outcome == "wrong-password" || outcome == "damaged") << outcome;
            EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, box}}));
            EXPECT_EQ(window.result, "Ошибка");
            EXPECT_TRUE(window.saveRuns.empty());
            // The file was removed before the run, so one found here was written by this failed
            // decryption.
            EXPECT_FALSE(std::filesystem::exists(dir / "out"));
        }
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no vectors in " << VectorFolder;
}

TEST(Sha256, GivesTheStandardsExamples)
{
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes leave no room for the padding and length in their 64-byte block, so a second
    // block is needed. The million letters below fill exactly 15625 blocks.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

} // namespace

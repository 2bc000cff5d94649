/*
 * Runs ProcessFile over real files in a test directory, with FakeMainWindow standing in for the
 * user, and checks both the bytes on disk and what the window was told. The fixture's Encrypt and
 * Decrypt take the save dialog's answer, with nullopt for Cancel; tests that must fail before that
 * dialog set the shared Password and DecryptMode themselves and call ProcessFile directly. The
 * window's record grows from run to run, so loops replace the window or clear its boxes before
 * judging the next case. An onYield hook lets a test alter a file in the middle of a run. Closing
 * directory listings show that no partial output or other stray file remains.
 */
#include "coded_file_fixture.h"
#include "keystream.h"
#include "keystream_check.h"
#if ULMAVEX_X87_STEP
#include "x87_control.h"
#endif
#include "shared_state.h"
#include "test_files.h"
#include "texts.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using Box = FakeMainWindow::Box;

TEST_F(CodedFile, RoundTripsEverySizeWithTheExactLayout)
{
    // Sizes on both sides of the 102400-byte block, plus an empty file and one of many blocks with
    // a short last one.
    const std::size_t sizes[] = {0, 1, 102399, 102400, 102401, 3 * 1024 * 1024 + 17};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        window = FakeMainWindow();
        const std::string source = dir / "report.txt", container = dir / "report.coded", plain = dir / "back.txt";
        const std::string data = SampleBytes(size, static_cast<std::uint32_t>(size));
        WriteBytes(source, data);

        Encrypt(source, container, "pass");
        EXPECT_EQ(window.boxes, std::vector<Box>{});
        EXPECT_EQ(window.status, "Шифрование файла report.txt\rРазмер: " + std::to_string(size / 1024) + " КБ.");
        EXPECT_EQ(window.result, "Готово");
        // The maximum counts whole blocks only, while the yields below count a partial block too.
        // For 102401 bytes the maximum is 1 and the yields are (102401 + 102399) / 102400 = 2; for
        // an empty file both are 0.
        EXPECT_EQ(window.progressMaxHistory, std::vector<std::int64_t>{static_cast<std::int64_t>(size / 102400)});
        EXPECT_EQ(window.highestPosition, static_cast<std::int64_t>(size / 102400));
        // The bar is back at 0 when the run ends, so the peak has to be read from highestPosition.
        EXPECT_EQ(window.progressPosition, 0);
        EXPECT_EQ(window.yields, static_cast<int>((size + 102399) / 102400));

        const std::string coded = ReadBytes(container);
        // Two 4-byte length fields, the 4 bytes of "pass", the 10 bytes of "report.txt", then the
        // contents at their original size: there is no padding or trailer.
        ASSERT_EQ(coded.size(), 8 + 4 + 10 + size);
        EXPECT_TRUE(coded == ExpectedContainer("pass", "report.txt", data));

        window = FakeMainWindow();
        Decrypt(container, plain, "pass");
        EXPECT_EQ(window.boxes, std::vector<Box>{});
        ASSERT_EQ(window.saveRuns.size(), 1u);
        EXPECT_EQ(window.saveRuns[0].dialog, SaveDialogId::SaveDialog2);
        // The fake records the name before it applies the scripted answer, so this is the name the
        // engine took from the container and not the path the test chose.
        EXPECT_EQ(window.saveRuns[0].nameHeld, "report.txt");
        EXPECT_EQ(
            window.status, "Расшифровка файла report.coded\rРазмер: " + std::to_string(coded.size() / 1024) + " КБ.");
        EXPECT_EQ(window.result, "Готово");
        // Decryption measures progress over the whole container, header included. A 102399-byte
        // source gives a maximum of 0 when encrypted, but its container has 102421 bytes and gives
        // 1.
        EXPECT_EQ(
            window.progressMaxHistory, std::vector<std::int64_t>{static_cast<std::int64_t>(coded.size() / 102400)});
        EXPECT_TRUE(ReadBytes(plain) == data);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"back.txt", "report.coded", "report.txt"}));
    }
}

// Nothing random or time-dependent may enter a container: the same name, contents and password
// must give the same bytes. ExpectedContainer and the committed fixture rely on this too.
TEST_F(CodedFile, SameFileAndPasswordGiveIdenticalContainers)
{
    WriteBytes(dir / "a.bin", SampleBytes(250000));
    Encrypt(dir / "a.bin", dir / "1.coded", "same");
    Encrypt(dir / "a.bin", dir / "2.coded", "same");
    EXPECT_TRUE(ReadBytes(dir / "1.coded") == ReadBytes(dir / "2.coded"));
}

TEST_F(CodedFile, KeepsCyrillicAndOtherNamesExactly)
{
    // The Japanese name and the emoji have no windows-1251 form, so these names also cover what
    // that code page cannot hold.
    const std::string names[] = {"Отчёт за май.doc", "日本語.txt", "mixed-Ж-€-😀.bin"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        window = FakeMainWindow();
        WriteBytes(dir / name, "x");
        Encrypt(dir / name, dir / "c.coded");
        Decrypt(dir / "c.coded", dir / "out");
        ASSERT_EQ(window.saveRuns.size(), 2u);
        // Entry 0 is the dialog of the encryption; entry 1 is the one in which decryption offers
        // the stored name.
        EXPECT_EQ(window.saveRuns[1].nameHeld, name);
    }
    // Cyrillic is stored as windows-1251 bytes.
    WriteBytes(dir / "Ж.txt", "x");
    Encrypt(dir / "Ж.txt", dir / "c.coded");
    // The escape ends at the dot, so the stored name is the single byte C6 followed by ".txt":
    // five bytes, where UTF-8 would need six.
    EXPECT_TRUE(ReadBytes(dir / "c.coded") == ExpectedContainer("pass", "\xC6.txt", "x"));
}

// A name that is not UTF-8 came from a Windows system: it is stored as its
// windows-1251 bytes, as that system's program would, and offered in UTF-8.
TEST_F(CodedFile, WrongPasswordAsksNothingAndWritesNothing)
{
    WriteBytes(dir / "a.txt", SampleBytes(5000));
    Encrypt(dir / "a.txt", dir / "a.coded", "right");
    window = FakeMainWindow();
    // A change of case, a prefix, an extension and an empty password: a comparison that ignored
    // case or stopped at the shorter length would accept one of them.
    const std::string wrongs[] = {"Right", "righ", "right!", ""};
    for (const auto& wrong : wrongs) {
        SCOPED_TRACE(wrong);
        // Only the boxes are cleared, so saveRuns covers all the attempts so far. No save answer
        // is queued either, and a dialog that ran would fail the test inside the fake.
        window.boxes.clear();
        Password = wrong;
        FoldPassword(Password);
        DecryptMode = true;
        ProcessFile(window, dir / "a.coded");
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, "Неверный пароль!"}}));
        EXPECT_EQ(window.result, "Ошибка");
        EXPECT_TRUE(window.saveRuns.empty());
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt"}));
}

// Covers an empty password on both sides. An empty password against a stored one is the last case
// of the wrong-password test above.
TEST_F(CodedFile, EmptyPasswordMatchesOnlyAnEmptyStoredPassword)
{
    WriteBytes(dir / "a.txt", "data");
    Encrypt(dir / "a.txt", dir / "a.coded", "");
    Decrypt(dir / "a.coded", dir / "b.txt", "");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "data");
}

// A container with the right password whose later bytes are replaced.
std::string ContainerWithFields(const std::string& password, std::uint32_t passwordField, std::uint32_t nameField)
{
    std::string c = ExpectedContainer(password, "n.txt", "payload");
    for (int i = 0; i < 4; ++i) {
        // Fields are written lowest byte first, and as given: the caller must have enciphered them
        // already. The name length follows the password, so for "pw" it takes bytes 6 to 9.
        c[i] = static_cast<char>(passwordField >> (8 * i));
        c[4 + password.size() + i] = static_cast<char>(nameField >> (8 * i));
    }
    return c;
}

TEST_F(CodedFile, RejectsDamagedAndForeignFilesWithoutReadingPastTheirEnd)
{
    const std::string good = ExpectedContainer("pw", "n.txt", "payload");
    // XOR of a stored byte with its known plain value gives the key: the password length is 2 and
    // the name length 5. The cast keeps a byte above 0x7F from being sign-extended into the upper
    // bits.
    std::uint32_t k1 = static_cast<unsigned char>(good[0]) ^ 2;
    std::uint32_t k2 = static_cast<unsigned char>(good[6]) ^ 5;
    const std::string wrong = "Неверный пароль!";
    const std::string damaged = Texts::DamagedContainer(dir / "c.coded");
    // Until the stored password has been matched, damage cannot be told from a wrong password and
    // gets that message; after it, the container is reported as damaged. In `good` the password is
    // bytes 4 and 5, the name length 6 to 9 and the name 10 to 14, so the cuts at 3 and 5 fall
    // before that point and those at 8 and 12 after it. In the altered fields the key cancels out:
    // 102401 ^ k1 reads back as 102401, one more than a block.
    const struct {
        const char* name;
        std::string bytes;
        std::string box;
    } cases[] = {
        {"empty file", "", wrong},
        {"shorter than a length field", good.substr(0, 3), wrong},
        {"ends inside the password", good.substr(0, 5), wrong},
        {"not a container", SampleBytes(3000, 7), wrong},
        {"negative password length", ContainerWithFields("pw", 0xFFFFFF00u ^ k1 ^ 0x02, 5 ^ k2), wrong},
        {"password length past the buffer", ContainerWithFields("pw", (102401u ^ k1), 5 ^ k2), wrong},
        {"ends inside the name length", good.substr(0, 8), damaged},
        {"ends inside the name", good.substr(0, 12), damaged},
        {"negative name length", ContainerWithFields("pw", 2 ^ k1, 0x80000005u ^ k2), damaged},
        {"name length past the buffer", ContainerWithFields("pw", 2 ^ k1, 0x00100005u ^ k2), damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = FakeMainWindow();
        WriteBytes(dir / "c.coded", c.bytes);
        Password = "pw";
        FoldPassword(Password);
        DecryptMode = true;
        ProcessFile(window, dir / "c.coded");
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, c.box}}));
        EXPECT_EQ(window.result, "Ошибка");
        EXPECT_TRUE(window.saveRuns.empty());
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"c.coded"});
}

TEST_F(CodedFile, OffersOnlyAPlainFileNameFromTheContainer)
{
    // Both kinds of slash end a directory part, and control characters, 0x7F among them, are
    // dropped. Where nothing usable remains, the offer is "archive", the container's own name
    // without its extension.
    const struct {
        std::string stored;
        std::string offered;
    } cases[] = {
        {"../../etc/passwd", "passwd"},
        {"C:\\Users\\x\\Desktop\\plan.doc", "plan.doc"},
        {"/abs/path/a.txt", "a.txt"},
        {"bad\x01\x1f\x7fname.txt", "badname.txt"},
        {"..", "archive"},
        {"dir/", "archive"},
        {"", "archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        window = FakeMainWindow();
        WriteBytes(dir / "archive.coded", ExpectedContainer("pw", c.stored, "data"));
        // Cancelling is enough, since the offered name is recorded when the dialog opens; it also
        // leaves the result line empty.
        Decrypt(dir / "archive.coded", std::nullopt, "pw");
        ASSERT_EQ(window.saveRuns.size(), 1u);
        EXPECT_EQ(window.saveRuns[0].nameHeld, c.offered);
        EXPECT_EQ(window.result, "");
    }
}

TEST_F(CodedFile, MissingSourceShowsTheReadErrorAndChangesNothingElse)
{
    // Values from an earlier run. Other failures put "Ошибка" in the result line, but a source
    // that cannot be opened must leave both lines as they were.
    window.status = "before";
    window.result = "Готово";
    for (bool decrypt : {false, true}) {
        DecryptMode = decrypt;
        window.boxes.clear();
        ProcessFile(window, dir / "missing.txt");
        EXPECT_EQ(window.boxes,
            (std::vector<Box>{{Box::Error, "Ошибка!\rФайл missing.txt не открывается для чтения.\r"
                                           "Убедитесь, что он существует и не используется другими приложениями."}}));
        EXPECT_EQ(window.status, "before");
        EXPECT_EQ(window.result, "Готово");
    }
    EXPECT_TRUE(dir.Names().empty());
}

TEST_F(CodedFile, CancelledSaveDialogEndsQuietly)
{
    WriteBytes(dir / "a.txt", "abc");
    // Deletion without a question is switched on, so the source would be lost if a cancelled run
    // were treated as a finished one.
    window.deleteSource = window.noDeleteConfirm = true;
    Encrypt(dir / "a.txt", std::nullopt);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(window.result, "");
    EXPECT_EQ(window.status, "Шифрование файла a.txt\rРазмер: 0 КБ.");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(CodedFile, UncreatableDestinationIsReportedAndTheSourceKept)
{
    WriteBytes(dir / "a.txt", "abc");
    window.deleteSource = window.noDeleteConfirm = true;
    std::filesystem::create_directory(dir / "sub");
    // One path lies in a directory that does not exist, the other is itself a directory.
    for (const std::string& destination : {dir / "no/such/dir/a.coded", dir / "sub"}) {
        window.boxes.clear();
        Encrypt(dir / "a.txt", destination);
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::CannotOpenForWriting(destination)}}));
        EXPECT_EQ(window.result, "Ошибка");
        EXPECT_EQ(ReadBytes(dir / "a.txt"), "abc");
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "sub"}));
}

TEST_F(CodedFile, SourceChangingDuringTheRunIsAnError)
{
    const struct {
        const char* name;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"shrinks", [](const std::string& p) { std::filesystem::resize_file(p, 150000); }},
        {"grows", [](const std::string& p) { std::filesystem::resize_file(p, 500000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = FakeMainWindow();
        const std::string data = SampleBytes(300000);
        WriteBytes(dir / "a.txt", data);
        window.deleteSource = window.noDeleteConfirm = true;
        // 300000 bytes make three blocks, so at the first yield the run is still under way.
        // Cutting to 150000 ends the file inside the second block; growing to 500000 leaves bytes
        // beyond the size the run began with.
        window.onYield = [&](int n) {
            if (n == 1)
                c.change(dir / "a.txt");
        };
        Encrypt(dir / "a.txt", dir / "a.coded");
        EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::ReadFailed(dir / "a.txt")}}));
        EXPECT_EQ(window.result, "Ошибка");
        // The unfinished container is gone, and the source is still there although deletion
        // without a question was on.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"});
    }
}

// Another program overwrites a few bytes of the file being read, keeping its
// size: the output would hold a version that never existed.
void EditInPlace(const std::string& path)
{
    // Opening for both reading and writing keeps the contents, where writing alone would truncate
    // the file. Bytes 10 to 15 are replaced, so a check of the size alone would notice nothing.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(10);
    file.write("edited", 6);
}

TEST_F(CodedFile, ASourceEditedDuringTheRunLeavesNothingAndIsNotWiped)
{
    WriteBytes(dir / "a.txt", SampleBytes(300000));
    window.deleteSource = window.noDeleteConfirm = true;
    window.onYield = [&](int n) {
        if (n == 1)
            EditInPlace(dir / "a.txt");
    };
    Encrypt(dir / "a.txt", dir / "a.coded");
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::ChangedWhileRead(dir / "a.txt")}}));
    EXPECT_EQ(window.result, "Ошибка");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"});

    // The new window drops the hook and the delete options, so this run succeeds and leaves both
    // files for the decryption below.
    window = FakeMainWindow();
    Encrypt(dir / "a.txt", dir / "a.coded");
    ASSERT_EQ(window.result, "Готово");
    window = FakeMainWindow();
    window.onYield = [&](int n) {
        if (n == 1)
            EditInPlace(dir / "a.coded");
    };
    // In this container the edited bytes belong to the name length and the name, as the contents
    // start at byte 17. The run must still be refused, although no byte of the contents changed.
    Decrypt(dir / "a.coded", dir / "b.txt");
    EXPECT_EQ(window.boxes, (std::vector<Box>{{Box::Error, Texts::ChangedWhileRead(dir / "a.coded")}}));
    EXPECT_EQ(window.result, "Ошибка");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt"}));
}

TEST_F(CodedFile, DefaultNameOptionOffersTheCodedName)
{
    WriteBytes(dir / "notes.v2.txt", "n");
    window.defaultName = true;
    Encrypt(dir / "notes.v2.txt", dir / "x.coded");
    // Only the last extension is replaced, so "notes.v2" survives, and the offer keeps the
    // source's directory.
    EXPECT_EQ(window.saveRuns.back().nameHeld, dir / "notes.v2.coded");

    window.defaultName = false;
    Encrypt(dir / "notes.v2.txt", std::nullopt);
    // With the option off the engine leaves the dialog's name alone, so it still holds the answer
    // given to the previous run.
    EXPECT_EQ(window.saveRuns.back().nameHeld, dir / "x.coded") << "keeps the last chosen name";
}

TEST_F(CodedFile, DeletesTheSourceOnlyAsTheOptionsSay)
{
    // A question is expected only when deletion is on and confirmation is not switched off.
    // Refusing it keeps the source, yet the run still counts as done.
    const struct {
        bool deleteSource, noConfirm;
        std::deque<bool> answers;
        bool asked, wiped;
    } cases[] = {
        {false, false, {}, false, false},
        {false, true, {}, false, false},
        {true, false, {false}, true, false},
        {true, false, {true}, true, true},
        {true, true, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.deleteSource << c.noConfirm << c.answers.size());
        window = FakeMainWindow();
        window.deleteSource = c.deleteSource;
        window.noDeleteConfirm = c.noConfirm;
        window.questionAnswers = c.answers;
        // Written anew for each row, because the wiping rows remove it.
        WriteBytes(dir / "src.txt", SampleBytes(1000));
        Encrypt(dir / "src.txt", dir / "src.coded");
        std::vector<Box> expected;
        if (c.asked)
            expected.push_back({Box::Question, "Файл src.txt будет безвозвратно удален.\rПродолжать?"});
        EXPECT_EQ(window.boxes, expected);
        EXPECT_EQ(std::filesystem::exists(dir / "src.txt"), !c.wiped);
        EXPECT_EQ(window.result, "Готово");
        if (c.wiped) {
            EXPECT_EQ(window.status, "Удаление файла src.txt\rРазмер: 0 КБ.");
        }
        // The scripted answers are used up by now, so a question during this decryption would fail
        // the test.
        Decrypt(dir / "src.coded", dir / "back.txt");
        EXPECT_TRUE(ReadBytes(dir / "back.txt") == SampleBytes(1000));
    }
}

TEST_F(CodedFile, ReportsSizesOfLargeFilesWithoutOverflow)
{
    // A sparse 5 GiB file: the status line is shown before the save dialog.
    const std::string source = dir / "big.img";
    WriteBytes(source, "");
    // The ll suffix makes the product 64-bit; in int it would overflow. The size is 5368711168
    // bytes, too large for 32 bits, and 5368711168 / 1024 = 5242882.
    std::filesystem::resize_file(source, 5ll * 1024 * 1024 * 1024 + 2048);
    Encrypt(source, std::nullopt);
    EXPECT_EQ(window.status, "Шифрование файла big.img\rРазмер: 5242882 КБ.");
}

#if ULMAVEX_X87_STEP
TEST_F(CodedFile, EnciphersRightWhateverX87ModeTheCallerLeft)
{
    const std::string data = SampleBytes(250000);
    WriteBytes(dir / "a.txt", data);
    // Computed before any mode is changed, so the reference does not depend on the settings under
    // test. The keystream needs 64-bit significands rounded to nearest; another x87 mode would
    // round its steps differently.
    const std::string expected = ExpectedContainer("pass", "a.txt", data);
    for (const auto& mode : WrongModes) {
        SCOPED_TRACE(mode.name);
        window = FakeMainWindow();
        const std::uint16_t callers = WithMode(X87ControlWord(), mode.precisionAndRounding);
        {
            ControlWordOverride wrong(callers);
            Encrypt(dir / "a.txt", dir / "a.coded");
            Decrypt(dir / "a.coded", dir / "back.txt");
            // Checked inside the scope, while the override is still in force: the engine must hand
            // back the caller's mode, not its own.
            EXPECT_EQ(X87ControlWord(), callers) << "the caller's mode comes back";
        }
        EXPECT_TRUE(window.boxes.empty());
        EXPECT_TRUE(ReadBytes(dir / "a.coded") == expected);
        EXPECT_TRUE(ReadBytes(dir / "back.txt") == data);
    }
}
#endif

// Compiled on builds without an x87 as well. Where there is one, the reference is made before the
// integer step is forced, so the two implementations are compared with each other.
TEST_F(CodedFile, WritesTheSameBytesWhenTheX87CannotBeUsed)
{
    const std::string data = SampleBytes(250000, 4);
    WriteBytes(dir / "a.txt", data);
    const std::string expected = ExpectedContainer("pass", "a.txt", data);
    bool fellBack = false;
    {
        StepChoice integer(true);
        Encrypt(dir / "a.txt", dir / "a.coded");
        // Read while the choice is still in force, and after a run, to prove that the integer step
        // was really used; matching bytes alone would not show which step made them.
        fellBack = PortableStepInUse;
        Decrypt(dir / "a.coded", dir / "back.txt");
    }
    EXPECT_TRUE(fellBack);
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_TRUE(ReadBytes(dir / "a.coded") == expected);
    EXPECT_TRUE(ReadBytes(dir / "back.txt") == data);
}

} // namespace

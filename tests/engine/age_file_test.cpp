/*
 * Runs age encryption and decryption through ProcessFile with a fake window, and checks the result
 * text, the error box and the files left in a temporary folder. Encrypt() and Decrypt() first set
 * the global password, its encoding flag and the mode, then queue the save dialog's answer,
 * because the run reads that state instead of taking arguments. Those globals and the work factor
 * outlive a test, so the fixture restores them. The later half feeds a table of altered files to
 * one parameterized test; each row changes a good file at a computed offset and names the box it
 * must give.
 */
#include "age_builder.h"
#include "age_file.h"
#include "coded_file.h"
#include "cp1251.h"
#include "fake_main_window.h"
#include "keystream.h"
#include "shared_state.h"
#include "test_files.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// Plain bytes in one full age chunk; sealed, it takes 16 more for its tag, so chunk n of a payload
// starts at n * (Chunk + 16) after the nonce.
constexpr std::size_t Chunk = 64 * 1024;
// Cyrillic on purpose: its windows-1251 and UTF-8 bytes differ, so a run that mistook one encoding
// for the other would derive another key.
const std::string Passphrase = "Ключ от сейфа: 7 ёжиков";

// Every age run of these tests with a small work factor: the format is the
// same, and scrypt takes a millisecond instead of a second.
class SmallWorkFactor {
public:
    // The factor is a power of two, so 10 means 1024 scrypt rounds. It is global state, which is
    // why the destructor puts the default back.
    SmallWorkFactor() { SetAgeWorkFactorWritten(10); }
    ~SmallWorkFactor() { SetAgeWorkFactorWritten(WrittenWorkFactor); }
};

class AgeFile : public ::testing::Test {
protected:
    TempDir dir;
    FakeMainWindow window;
    // Built before the test body and destroyed after it, even when an assertion ends the body
    // early. A test that wants the default factor sets it itself.
    SmallWorkFactor fast;

    void TearDown() override
    {
        // The flag outlives the fixture; a later test that sets only Password would have its
        // windows-1251 bytes taken for UTF-8.
        PasswordIsUtf8 = false;
        Password.clear();
    }

    // As the encryption dialog hands it over: windows-1251.
    void Encrypt(
        const std::string& source, std::optional<std::string> destination, const std::string& passphrase = Passphrase)
    {
        // The conversion's result is dereferenced unchecked, so a passphrase given here must be
        // expressible in windows-1251.
        Password = *Utf8ToCp1251(passphrase);
        PasswordIsUtf8 = false;
        FoldPassword(Password);
        DecryptMode = false;
        window.encryptSourceFileName = source;
        window.ageType = true;
        // An empty optional stands for a dialog closed without a name. A run that fails before the
        // dialog leaves the answer unused.
        window.saveAnswers.push_back(std::move(destination));
        ProcessFile(window, source);
    }

    // As the decryption dialog hands it over for an age file: UTF-8.
    void Decrypt(const std::string& container, std::optional<std::string> destination,
        const std::string& passphrase = Passphrase)
    {
        Password = passphrase;
        PasswordIsUtf8 = true;
        FoldPassword(Password);
        DecryptMode = true;
        window.saveAnswers.push_back(std::move(destination));
        ProcessFile(window, container);
    }

    // Returns the first error box, or an empty string when there was none. Boxes add up over a
    // window's life, so tests with several runs start each checked one with a new window.
    std::string ErrorShown() const
    {
        for (const auto& box : window.boxes) {
            if (box.kind == FakeMainWindow::Box::Error)
                return box.text;
        }
        return {};
    }
};

TEST_F(AgeFile, RoundTripsAtEveryChunkBoundary)
{
    // The sizes give 1, 1, 1, 1, 2 and 4 chunks: an empty file still has one, empty, chunk, and an
    // exactly full chunk is not followed by an empty one.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, Chunk - 1, Chunk, Chunk + 1, 3 * Chunk + 5}) {
        SCOPED_TRACE(size);
        const std::string plain = SampleBytes(size, static_cast<std::uint32_t>(size) + 7);
        WriteBytes(dir / "plain", plain);
        std::filesystem::remove(dir / "plain.age");
        window = FakeMainWindow();
        Encrypt(dir / "plain", dir / "plain.age");
        ASSERT_EQ(window.result, Texts::Done) << ErrorShown();
        // Rounds up, with at least one chunk: 0 bytes give 1, 65536 give 1, 65537 give (65537 +
        // 65535) / 65536 = 2.
        const std::size_t chunks = std::max<std::size_t>(1, (size + Chunk - 1) / Chunk);
        const std::string file = ReadBytes(dir / "plain.age");
        // The MAC line is the last of the header: 4 for the newline and dashes found, 1 for the
        // space, 43 for a 32-byte MAC in unpadded base64, 1 for the closing newline.
        const std::size_t header = file.find("\n---") + 4 + 1 + 43 + 1;
        // After the header come a 16-byte nonce and the chunks, each with a 16-byte tag: 65537
        // plain bytes make 16 + 65537 + 32 = 65585.
        EXPECT_EQ(file.size(), header + 16 + size + 16 * chunks);

        window = FakeMainWindow();
        Decrypt(dir / "plain.age", dir / "back");
        ASSERT_EQ(window.result, Texts::Done) << ErrorShown();
        EXPECT_EQ(ReadBytes(dir / "back"), plain);
        std::filesystem::remove(dir / "back");
    }
}

TEST_F(AgeFile, WritesAgesDefaultWorkFactorWithAFreshSaltAndKeyEachTime)
{
    // Undoes the fixture's small factor, since the default is what is tested here.
    SetAgeWorkFactorWritten(WrittenWorkFactor);
    WriteBytes(dir / "a.txt", "same text");
    Encrypt(dir / "a.txt", dir / "one.age");
    Encrypt(dir / "a.txt", dir / "two.age");
    const std::string one = ReadBytes(dir / "one.age");
    const std::string two = ReadBytes(dir / "two.age");
    EXPECT_TRUE(one.starts_with("age-encryption.org/v1\n-> scrypt ")) << one;
    EXPECT_NE(one.find(" 18\n"), std::string::npos);
    // The version line (22 bytes) and "-> scrypt " (10) are the same in both files; the 22
    // characters of salt after them must differ.
    EXPECT_NE(one.substr(0, 60), two.substr(0, 60));
    // The 9 bytes of text and their tag are the last 25 bytes, and 5 bytes of the nonce precede
    // them. Equal tails would mean a reused key and nonce.
    EXPECT_NE(one.substr(one.size() - 30), two.substr(two.size() - 30));
}

TEST_F(AgeFile, WrongPassphraseAsksNothingAndWritesNothing)
{
    WriteBytes(dir / "a.txt", "secret");
    Encrypt(dir / "a.txt", dir / "a.txt.age");
    window = FakeMainWindow();
    // Differs from the right passphrase only in "е" for "ё", so the two letters must not be
    // treated as one.
    Decrypt(dir / "a.txt.age", dir / "out", "Ключ от сейфа: 7 ежиков");
    EXPECT_EQ(ErrorShown(), Texts::WrongPassword);
    EXPECT_EQ(window.result, Texts::Error);
    // The passphrase is proved by the header alone, so the run fails before a destination is asked
    // for.
    EXPECT_TRUE(window.saveRuns.empty());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "a.txt.age"}));
}

TEST_F(AgeFile, TheTypeOrATypedAgeNameChoosesTheFormatAndTheNamesFollowAge)
{
    WriteBytes(dir / "отчёт.txt", "text");
    // The age type offers the whole name with ".age".
    window.defaultName = true;
    Encrypt(dir / "отчёт.txt", dir / "отчёт.txt.age");
    ASSERT_EQ(window.saveRuns.size(), 1u);
    EXPECT_EQ(window.saveRuns[0].nameHeld, dir / "отчёт.txt.age");
    EXPECT_EQ(AgeKindOfPath(dir / "отчёт.txt.age"), AgeKind::Binary);

    // The legacy type with a typed ".age" name writes age too; with another
    // name, the legacy container.
    for (const auto& [name, kind] :
        {std::pair{"typed.AGE", AgeKind::Binary}, std::pair{"typed.coded", AgeKind::NotAge}}) {
        window = FakeMainWindow();
        // Set by hand, because Encrypt() would choose the age type and the typed name would no
        // longer decide. The capitals in "typed.AGE" check that the ending is matched in either
        // case.
        Password = *Utf8ToCp1251(Passphrase);
        FoldPassword(Password);
        DecryptMode = false;
        window.saveAnswers.push_back(dir / name);
        ProcessFile(window, dir / "отчёт.txt");
        EXPECT_EQ(window.result, Texts::Done) << name;
        EXPECT_EQ(AgeKindOfPath(dir / name), kind) << name;
    }

    // A decryption offers the name without ".age", or one that cannot be
    // the container's own.
    EXPECT_EQ(AgePlainNameFor(dir / "отчёт.txt.age"), "отчёт.txt");
    EXPECT_EQ(AgePlainNameFor(dir / "typed.AGE"), "typed");
    EXPECT_EQ(AgePlainNameFor(dir / "report.coded"), "report.coded.decrypted");
    // Taking ".age" off would leave no name at all, so the other ending is added instead.
    EXPECT_EQ(AgePlainNameFor(dir / ".age"), ".age.decrypted");
    window = FakeMainWindow();
    // The dialog is closed without a name; only the name it offered matters here.
    Decrypt(dir / "отчёт.txt.age", std::nullopt);
    ASSERT_EQ(window.saveRuns.size(), 1u);
    EXPECT_EQ(window.saveRuns[0].nameHeld, "отчёт.txt");
}

TEST_F(AgeFile, AnAgeRunLeavesNoTraceOfThePasswordInTheKeystream)
{
    // The wipe patterns come from KeyState, and the folded state gives the
    // password away: an age run puts it back as it was.
    WriteBytes(dir / "a.txt", "text");
    // 0.375 is exact in binary, so the state can be compared with plain equality after the run.
    KeyState = 0.375;
    Encrypt(dir / "a.txt", dir / "a.txt.age");
    EXPECT_EQ(KeyState, 0.375);
    Decrypt(dir / "a.txt.age", dir / "b.txt");
    EXPECT_EQ(KeyState, 0.375);
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "text");
}

TEST_F(AgeFile, DecryptsWhatDebiansAgeWroteBinaryAndArmored)
{
    SetAgeWorkFactorWritten(WrittenWorkFactor);
    for (const char* name : {"letter.txt.age", "letter.txt.armored.age"}) {
        window = FakeMainWindow();
        Decrypt(std::string(ENGINE_FIXTURES) + "/" + name, dir / "letter.txt");
        EXPECT_EQ(window.result, Texts::Done) << name << ": " << ErrorShown();
        EXPECT_EQ(ReadBytes(dir / "letter.txt"), ReadBytes(std::string(ENGINE_FIXTURES) + "/letter.txt")) << name;
        // Otherwise the second round could pass on the first round's output.
        std::filesystem::remove(dir / "letter.txt");
    }
}

TEST_F(AgeFile, ReadsItsOwnFilesInArmorWithEitherLineEnd)
{
    const std::string plain = SampleBytes(2 * Chunk + 100, 3);
    for (const char* lineEnd : {"\n", "\r\n"}) {
        AgeParts parts;
        parts.plain = plain;
        parts.passphrase = Passphrase;
        // Blank characters around the armor are tolerated, here with mixed line ends, whatever
        // line end the armor itself uses.
        WriteBytes(dir / "in.age", "\n \t\r\n" + ArmorOf(BuildAgeFile(parts), lineEnd) + "\n ");
        window = FakeMainWindow();
        Decrypt(dir / "in.age", dir / "out");
        EXPECT_EQ(window.result, Texts::Done) << ErrorShown();
        EXPECT_EQ(ReadBytes(dir / "out"), plain);
        std::filesystem::remove(dir / "out");
    }
}

TEST_F(AgeFile, AStopEndsTheRunWithNothingLeft)
{
    WriteBytes(dir / "big", SampleBytes(5 * Chunk));
    // The request comes from inside the run, when output is already under way, so the test also
    // covers the cleanup of unfinished output.
    window.onYield = [this](int) { window.stopRequested = true; };
    Encrypt(dir / "big", dir / "big.age");
    EXPECT_EQ(window.result, Texts::Stopped);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big"}));
}

TEST_F(AgeFile, AFileEditedDuringTheRunLeavesNothingAndIsNotWiped)
{
    const auto editAtFirstYield = [this](const std::string& path) {
        // Copies the path, since the callback stays in the window after this call has returned. It
        // edits at the first yield only.
        window.onYield = [path](int n) {
            if (n == 1) {
                // Opening for both reading and writing does not truncate, so the size stays the
                // same and only the contents change.
                std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
                file.seekp(100);
                file.write("edited", 6);
            }
        };
    };
    WriteBytes(dir / "a.txt", SampleBytes(3 * Chunk));
    // With wiping asked for and no confirmation, a change that went unnoticed would cost the user
    // the edited source.
    window.deleteSource = window.noDeleteConfirm = true;
    editAtFirstYield(dir / "a.txt");
    Encrypt(dir / "a.txt", dir / "a.txt.age");
    EXPECT_EQ(ErrorShown(), Texts::ChangedWhileRead(dir / "a.txt"));
    EXPECT_EQ(window.result, Texts::Error);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt"}));

    // A new window drops the editing callback, so this encryption makes a good container for the
    // second half.
    window = FakeMainWindow();
    Encrypt(dir / "a.txt", dir / "a.txt.age");
    ASSERT_EQ(window.result, Texts::Done);
    window = FakeMainWindow();
    // Its first byte written again as it was: the same contents, but another
    // program has had the file open for writing meanwhile.
    window.onYield = [this](int n) {
        if (n == 1) {
            std::fstream file(dir / "a.txt.age", std::ios::in | std::ios::out | std::ios::binary);
            file.write("a", 1);
        }
    };
    Decrypt(dir / "a.txt.age", dir / "b.txt");
    EXPECT_EQ(ErrorShown(), Texts::ChangedWhileRead(dir / "a.txt.age"));
    EXPECT_EQ(window.result, Texts::Error);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "a.txt.age"}));
}

TEST_F(AgeFile, DeleteSourceWipesOnlyAfterTheAgeFileIsWhole)
{
    WriteBytes(dir / "a.txt", SampleBytes(Chunk + 9));
    window.deleteSource = true;
    window.noDeleteConfirm = true;
    Encrypt(dir / "a.txt", dir / "a.txt.age");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt.age"}));
    window = FakeMainWindow();
    // The original name is free again because the source was wiped. A result of Done shows that
    // the container opens to its last chunk.
    Decrypt(dir / "a.txt.age", dir / "a.txt");
    EXPECT_EQ(window.result, Texts::Done);
}

// One hostile file: how it is made from a good one, and the box it must give.
struct Hostile {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Gets its own copy of the good file, and the offset just past the header, where the nonce
    // starts.
    std::function<std::string(std::string file, std::size_t headerSize)> make;
    // A plain function pointer, so texts of another signature need the small adapters below.
    std::string (*box)(std::string_view path);
    // True for faults found only while the payload is read: damaged or missing chunks and bytes
    // after the end. Faults in the header, the nonce or the start of the armor are reported before
    // any destination is asked for.
    bool reachesSaveDialog;
};

// Changes the first occurrence only. When there is none, the test is marked failed and the text
// returned as it was, since replacing at npos would throw.
std::string Replace(std::string text, std::string_view from, std::string_view to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Three full chunks give the table a first, a middle and a last one to damage. The change is made
// before the file is built, for faults that need valid tags around them.
std::string BuiltWith(std::function<void(AgeParts&)> change)
{
    AgeParts parts;
    parts.plain = SampleBytes(3 * Chunk, 11);
    parts.passphrase = Passphrase;
    change(parts);
    return BuildAgeFile(parts);
}

// The header's second line, as written: "-> scrypt <salt> 10".
std::string StanzaLine(const std::string& file)
{
    const std::size_t start = file.find('\n') + 1;
    return file.substr(start, file.find('\n', start) - start);
}

std::string WrongText(std::string_view)
{
    return std::string(Texts::WrongPassword);
}

std::string WorkFactorTooHigh(std::string_view path)
{
    return Texts::AgeWorkFactorTooHigh(path, MaxWorkFactor);
}

// The rows that edit the header do not recompute its MAC. Their boxes therefore also fix the order
// of checks: version, recipient type and spelling are judged before the MAC.
const Hostile HostileFiles[] = {
    {"OtherVersion", [](std::string f, std::size_t) { return Replace(f, "org/v1\n", "org/v2\n"); },
        Texts::AgeUnknownVersion, false},
    {"VersionLineInCrlf", [](std::string f, std::size_t) { return Replace(f, "org/v1\n", "org/v1\r\n"); },
        Texts::AgeHeaderDamaged, false},
    {"NoStanza",
        [](std::string f, std::size_t) {
            // Cuts the stanza line and its body, 43 base64 characters of the sealed file key and a
            // newline, so the MAC line follows the version line.
            return Replace(f, StanzaLine(f) + "\n" + f.substr(f.find('\n', f.find('\n') + 1) + 1, 44), "");
        },
        Texts::AgeHeaderDamaged, false},
    {"AnotherRecipientType", [](std::string f, std::size_t) { return Replace(f, "-> scrypt ", "-> X25519 "); },
        Texts::AgeNotPassphrase, false},
    {"TwoScryptStanzas",
        [](std::string f, std::size_t) {
            const std::size_t second = f.find('\n') + 1;
            // The inner search ends the stanza line and the outer one its body, so the copied
            // piece is a complete stanza.
            const std::size_t end = f.find('\n', f.find('\n', second) + 1) + 1;
            return f.insert(second, f.substr(second, end - second));
        },
        Texts::AgeNotPassphrase, false},
    {"WorkFactorAboveAgesLimit",
        [](std::string f, std::size_t) {
            // The last two characters are the factor, so "10" becomes "23". With age's block size
            // of 8, scrypt would then need 128 * 8 * 2^23 bytes, or 8 GiB.
            return Replace(f, StanzaLine(f), StanzaLine(f).substr(0, StanzaLine(f).size() - 2) + "23");
        },
        WorkFactorTooHigh, false},
    {"WorkFactorWithALeadingZero",
        [](std::string f, std::size_t) {
            // "010" is still the number 10; only a strict reading of the digits refuses it.
            return Replace(f, StanzaLine(f), StanzaLine(f).substr(0, StanzaLine(f).size() - 2) + "010");
        },
        Texts::AgeHeaderDamaged, false},
    {"ExtraArgument", [](std::string f, std::size_t) { return Replace(f, StanzaLine(f), StanzaLine(f) + " x"); },
        Texts::AgeHeaderDamaged, false},
    {"SaltNotCanonical",
        [](std::string f, std::size_t) {
            // The salt's last character carries 2 bits and 4 unused ones,
            // which canonical base64 leaves at zero.
            const std::string line = StanzaLine(f);
            const std::size_t last = line.rfind(' ') - 1;
            std::string changed = line;
            // A canonical last character is A, Q, g or w. The next letter sets only an unused bit,
            // such as Q (16) to R (17), so a lenient decoder would get the same salt.
            changed[last] = changed[last] == 'A' ? 'B' : static_cast<char>(changed[last] + 1);
            return Replace(f, line, changed);
        },
        Texts::AgeHeaderDamaged, false},
    {"BodyLineTooLong",
        [](std::string f, std::size_t) {
            const std::size_t body = f.find('\n', f.find('\n') + 1) + 1;
            // No newline is added, so the body line grows from 43 to 108 characters, past the 64
            // that age allows.
            return f.insert(body, std::string(64, 'A') + "A");
        },
        Texts::AgeHeaderDamaged, false},
    {"MacLineWithATrailingSpace", [](std::string f, std::size_t header) { return f.insert(header - 1, " "); },
        Texts::AgeHeaderDamaged, false},
    {"MacWithBytesBeyondAscii",
        [](std::string f, std::size_t header) {
            // Decoded by libsodium 1.0.18 as if they were base64 letters.
            f[header - 10] = '\x99';
            f[header - 11] = '\xb1';
            return f;
        },
        Texts::AgeHeaderDamaged, false},
    {"WrongMac",
        [](std::string f, std::size_t header) {
            // The last MAC character, before the newline. A and E both leave its two unused bits
            // at zero, so the MAC is well formed but wrong, and the box says changed, not damaged.
            f[header - 2] = f[header - 2] == 'A' ? 'E' : 'A';
            return f;
        },
        Texts::AgeHeaderChanged, false},
    {"WrongSealedFileKey",
        [](std::string f, std::size_t) {
            const std::size_t body = f.find('\n', f.find('\n') + 1) + 1;
            // The MAC key is derived from the file key, so a seal that does not open stops the run
            // before the MAC is checked, and it looks the same as a wrong passphrase.
            f[body + 2] = f[body + 2] == 'A' ? 'B' : 'A';
            return f;
        },
        WrongText, false},
    {"NonceCut", [](std::string f, std::size_t header) { return f.substr(0, header + 10); }, Texts::AgeTruncated,
        false},
    {"ByteFlippedInTheFirstChunk",
        [](std::string f, std::size_t header) {
            f[header + 16 + 100] ^= 1;
            return f;
        },
        Texts::AgeChunkDamaged, true},
    {"ByteFlippedInTheMiddleChunk",
        [](std::string f, std::size_t header) {
            // Skips the nonce and the whole first sealed chunk, tag included, to byte 5 of the
            // second.
            f[header + 16 + Chunk + 16 + 5] ^= 0x80;
            return f;
        },
        Texts::AgeChunkDamaged, true},
    {"TagFlippedInTheLastChunk",
        [](std::string f, std::size_t) {
            f.back() ^= 1;
            return f;
        },
        Texts::AgeChunkDamaged, true},
    {"LastChunkFlagOnTheFirstChunk",
        [](std::string, std::size_t) { return BuiltWith([](AgeParts& p) { p.flaggedChunk = 0; }); },
        Texts::AgeTrailingData, true},
    {"LastChunkMissing", [](std::string f, std::size_t) { return f.substr(0, f.size() - (Chunk + 16)); },
        Texts::AgeTruncated, true},
    {"CutInsideAChunk", [](std::string f, std::size_t) { return f.substr(0, f.size() - 1000); }, Texts::AgeChunkDamaged,
        true},
    {"BytesAfterTheLastChunk", [](std::string f, std::size_t) { return f + "x"; }, Texts::AgeTrailingData, true},
    {"EmptyLastChunkAfterAFullOne",
        [](std::string, std::size_t) {
            return BuiltWith([](AgeParts& p) {
                p.plain = SampleBytes(Chunk, 2);
                // The tags are valid, yet the split is refused: an empty last chunk is allowed
                // only when the whole file is empty.
                p.chunks = {Chunk, 0};
            });
        },
        Texts::AgeEmptyLastChunk, true},
    {"ArmorWithABadLine",
        [](std::string f, std::size_t) {
            std::string armored = ArmorOf(f);
            // The first newline ends the BEGIN line, so the "!", which is not a base64 character,
            // opens the first line of data.
            return Replace(armored, "\n", "\n!");
        },
        Texts::AgeArmorDamaged, false},
    {"ArmorWithBytesBeyondAscii",
        [](std::string f, std::size_t) {
            std::string armored = ArmorOf(f);
            armored[armored.find('\n') + 5] = '\xc3';
            return armored;
        },
        Texts::AgeArmorDamaged, false},
    {"ArmorWithGarbageAfterTheEnd", [](std::string f, std::size_t) { return ArmorOf(f) + "x\n"; },
        Texts::AgeArmorDamaged, true},
};

class HostileAgeFile : public AgeFile, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileAgeFile, GivesItsBoxAndLeavesNothing)
{
    const std::string good = BuiltWith([](AgeParts&) {});
    // The same sum as in the round-trip test, taken from the good file because a row may damage
    // the MAC line itself.
    const std::size_t headerSize = good.find("\n---") + 4 + 1 + 43 + 1;
    WriteBytes(dir / "in.age", GetParam().make(good, headerSize));
    Decrypt(dir / "in.age", dir / "out");
    EXPECT_EQ(ErrorShown(), GetParam().box(dir / "in.age"));
    EXPECT_EQ(window.result, Texts::Error);
    EXPECT_EQ(window.saveRuns.size(), GetParam().reachesSaveDialog ? 1u : 0u);
    // Neither the output nor a temporary file may remain, even when chunks before the damaged one
    // had opened.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.age"}));
}

INSTANTIATE_TEST_SUITE_P(Table, HostileAgeFile, ::testing::ValuesIn(HostileFiles),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AgeHeaderText, TellsAgeFilesByTheirFirstLine)
{
    EXPECT_EQ(AgeKindOf("age-encryption.org/v1\n-> scrypt"), AgeKind::Binary);
    // An unknown version still counts as age, so that decryption can name the version as the
    // problem instead of trying the legacy format.
    EXPECT_EQ(AgeKindOf("age-encryption.org/v7\n"), AgeKind::Binary);
    EXPECT_EQ(AgeKindOf(" \r\n-----BEGIN AGE ENCRYPTED FILE-----\n"), AgeKind::Armored);
    EXPECT_EQ(AgeKindOf("-----BEGIN PGP MESSAGE-----\n"), AgeKind::NotAge);
    EXPECT_EQ(AgeKindOf("\x12\x34 legacy container"), AgeKind::NotAge);
    EXPECT_EQ(AgeKindOf(""), AgeKind::NotAge);
}

} // namespace

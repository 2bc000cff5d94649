/*
 * Checks the way of a file name into a container and out again: it is encoded to windows-1251 with
 * escapes for what that lacks, decoded to UTF-8, and then made plain enough to be offered for
 * saving or shown in a text. Tables fix the exact bytes of known cases, and two random tests with
 * fixed seeds look for combinations that the tables miss. Encoding and decoding must undo each
 * other, while the plain name may lose characters, since hidden controls are dropped and overlong
 * names cut.
 */
#include "cp1251.h"
#include "file_names.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(Cp1251, RefusesWhatItCannotHold)
{
    // The "1" is written as \x31 because a hex escape takes in every hex digit after it, and
    // "\xB91" would be one escape too large for a char.
    EXPECT_EQ(Utf8ToCp1251("Пароль №1 «ё»"), "\xCF\xE0\xF0\xEE\xEB\xFC \xB9\x31 \xAB\xB8\xBB");
    // Text that does not fit gives no value at all, rather than a string with substitutes in it.
    EXPECT_FALSE(Utf8ToCp1251("日本").has_value());
    EXPECT_FALSE(Utf8ToCp1251("\xFF").has_value()) << "invalid UTF-8";
    EXPECT_FALSE(Utf8ToCp1251("\xC0\xAF").has_value()) << "overlong";
    EXPECT_FALSE(Utf8ToCp1251("\xED\xA0\x80").has_value()) << "surrogate";
    EXPECT_FALSE(Utf8ToCp1251("\xD0").has_value()) << "cut short";
}

TEST(StoredName, RoundTripsAnyNameAndStoresWindows1251Directly)
{
    // A byte that is not part of valid UTF-8 is escaped as 0xDC00 plus its value, so \xFF becomes
    // &#xDCFF;. That is why "\x98" alone gives &#xDC98; while "\xC2\x98", the valid character
    // U+0098, gives &#x98;. Escapes use upper-case digits, so "&#x4e2d;" is plain text and its "&"
    // needs no escape.
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {
        {"report.txt", "report.txt"},
        {"Отчёт.doc", "\xCE\xF2\xF7\xB8\xF2.doc"},
        {"日本.txt", "&#x65E5;&#x672C;.txt"},
        {"smile😀", "smile&#x1F600;"},
        // Stray bytes in a UTF-8 name, and the byte windows-1251 leaves
        // unassigned, come back as they were.
        {"\xD1\x8F\xFF\xFE.bin", "\xFF&#xDCFF;&#xDCFE;.bin"},
        {"a\x98.txt", "a&#xDC98;.txt"},
        {"a&#x41;b", "a&#x41;b"},
        {"c\xC2\x98", "c&#x98;"},
        // An "&" is escaped only where it would start an escape.
        {"a&#x4E2D;.txt", "a&#x26;#x4E2D;.txt"},
        {"&#x26;", "&#x26;#x26;"},
        {"&#xDCFF;", "&#x26;#xDCFF;"},
        {"R&D.txt", "R&D.txt"},
        {"a&#", "a&#"},
        {"&#x4E2D", "&#x4E2D"},
        {"&#x4e2d;", "&#x4e2d;"},
        {"\xD1\x8F&#x4E2D\xFF;", "\xFF&#x4E2D&#xDCFF;;"},
        {"&&#x4E2D;", "&&#x26;#x4E2D;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeStoredName(c.name), c.stored);
        // The same row is read backwards, which shows that text left unescaped is not taken for an
        // escape either.
        EXPECT_EQ(DecodeStoredName(c.stored), c.name);
    }
}

TEST(StoredName, Windows1251NamesAreStoredAsTheirBytesAndComeBackInUtf8)
{
    // These names hold high bytes but no valid UTF-8 character beyond ASCII, so the bytes are
    // taken as windows-1251 and stored unchanged. The way back yields UTF-8 and thus other bytes
    // than went in: \xE9 returns as the two bytes of "й".
    const struct {
        std::string name;
        std::string stored;
        std::string back;
    } cases[] = {
        {"\xCF\xF0\xE8\xE2\xE5\xF2.txt", "\xCF\xF0\xE8\xE2\xE5\xF2.txt", "Привет.txt"},
        {"caf\xE9.txt", "caf\xE9.txt", "cafй.txt"}, // Latin-1 reads as windows-1251
        {"a\xC3.txt", "a\xC3.txt", "aГ.txt"},       // a UTF-8 character cut short
        {"x\x80y.txt", "x\x80y.txt", "xЂy.txt"},    // a lone continuation byte
        {"raw\xFF\xFE.bin", "raw\xFF\xFE.bin", "rawяю.bin"},
        {"\xC4&#x26;", "\xC4&#x26;#x26;", "Д&#x26;"}, // "&" escaped as in any name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsWindows1251Name(c.name));
        EXPECT_EQ(EncodeStoredName(c.name), c.stored);
        EXPECT_EQ(DecodeStoredName(c.stored), c.back);
    }
    // UTF-8 names, and names that are UTF-8 but for some bytes, or that hold
    // 0x98, keep their exact bytes.
    const std::string others[] = {"", "report.txt", "Отчёт.doc", "\xD1\x8F\xFF", "\xE2\x82\xAC\xC3.txt", "a\x98\xFF"};
    // One valid multi-byte character is enough to make a name UTF-8: in "\xD1\x8F\xFF" the first
    // two bytes are "я", so \xFF counts as a stray byte and is escaped.
    for (const auto& name : others) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsWindows1251Name(name));
        EXPECT_EQ(DecodeStoredName(EncodeStoredName(name)), name);
    }
}

TEST(StoredName, ReadsNamesOfOlderContainersAsBefore)
{
    // Containers written before "&" was escaped: their escapes still give the
    // characters, and anything else that looks like one stays text.
    const std::pair<std::string, std::string> cases[] = {
        {"a&#x4E2D;.txt", "a中.txt"},
        {"&#xDCFF;x", "\xFFx"},
        {"&#xDC41;", "&#xDC41;"},
        {"&#xD800;", "&#xD800;"},
        {"&#x110000;", "&#x110000;"},
        {"&#x0000041;", "&#x0000041;"},
        {"&#x;", "&#x;"},
        {"\xCE\xF2&#x26;", "От&"},
    };
    // Checked in the decoding direction alone, as encoding some of these names today gives other
    // bytes. An escape for U+DC41 stays text because 0x41 is ASCII and so cannot be a stray byte;
    // U+D800 is a lone surrogate, and 110000 lies past the last code point.
    for (const auto& [stored, name] : cases)
        EXPECT_EQ(DecodeStoredName(stored), name) << stored;
}

TEST(StoredName, AnyByteStringComesBack)
{
    // Random strings built mostly from the pieces of escapes, so that near
    // and exact escapes, stray "&" and broken UTF-8 meet each other often.
    const std::string pieces[] = {"&", "#", "x", ";", "&#x", "26", "4E2D", "DCFF", "DC41", "41", "0", "F", "1F600", "a",
        ".", "я", "中", "\xC2\x98", "\xE2\x80", "\x98", "\xFF"};
    // The fixed seed repeats the same names on each run with the same library, so a failure can be
    // reproduced.
    std::mt19937 random(20240611);
    // The upper bound is inclusive and one past the last index on purpose: that extra value stands
    // for a byte chosen at random.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces));
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (int round = 0; round < 20000; ++round) {
        std::string name;
        for (int n = length(random); n > 0; --n) {
            const std::size_t i = pick(random);
            if (i == std::size(pieces))
                name += static_cast<char>(anyByte(random));
            else
                name += pieces[i];
        }
        const std::string stored = EncodeStoredName(name);
        // A windows-1251 name comes back in UTF-8, any other exactly.
        const std::string back = IsWindows1251Name(name) ? Cp1251ToUtf8(name) : name;
        ASSERT_EQ(DecodeStoredName(stored), back) << "stored as " << stored;
    }
}

// The UTF-8 of one code point.
std::string Utf8Of(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes reach up to U+FFFF, which covers the callers' controls; a larger code point
        // would need a fourth. U+202E gives E2 80 AE.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Times(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(PlainName, DropsBidirectionalControls)
{
    for (char32_t control :
        {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x200E, 0x200F, 0x061C}) {
        // The cast makes the trace show a number, as a char32_t is not printed as one.
        SCOPED_TRACE(static_cast<unsigned>(control));
        // Without the control the name shows its real end, ".exe", instead of seeming to end in
        // "txt".
        EXPECT_EQ(PlainStoredName("отчёт" + Utf8Of(control) + "txt.exe", "/c/x.coded"), "отчётtxt.exe");
        // A name made of one control has nothing left once that is dropped, so the container's
        // name without its extension takes its place.
        EXPECT_EQ(PlainStoredName(Utf8Of(control), "/c/x.coded"), "x");
        EXPECT_EQ(PlainStoredName("..", "/c/ta" + Utf8Of(control) + "b.coded"), "tab")
            << "nor from the container's own name";
    }
    EXPECT_EQ(PlainStoredName("", "/c/tab\there.coded"), "tabhere");
}

TEST(ShownName, NoNameCanRewriteWhatATextSays)
{
    // A line break in a name would put its own lines into the delete
    // question; a right-to-left override would show "exe.txt" for "txt.exe".
    const struct {
        // Where a literal is split, the next letter could be read as part of the hex escape:
        // "\x85b" would be a single, too large escape.
        std::string name, shown;
    } cases[] = {
        {"a\rФайл b.txt будет сохранен.\rx", "aФайл b.txt будет сохранен.x"},
        {"a\nb", "ab"},
        {"отчёт\u202Etxt.exe", "отчётtxt.exe"},
        {"\u2066a\u2069\x7F\xC2\x85"
         "b",
            "ab"},
        {"caf\xE9"
         ".txt",
            "caf\xE9"
            ".txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is joined with "/", which both systems take as a separator, so the same path
        // serves every build.
        const std::string path = "/home/u/" + c.name;
        EXPECT_EQ(Texts::ConfirmWipe(path), "Файл " + c.shown + " будет безвозвратно удален.\rПродолжать?");
        EXPECT_EQ(Texts::WipingStatus(path, 2048), "Удаление файла " + c.shown + "\rРазмер: 2 КБ.");
        EXPECT_EQ(Texts::QueuedFileStatus(path, 2, 13, 2048), "Файл 2 из 13: " + c.shown + "\rРазмер: 2 КБ.");
        EXPECT_EQ(Texts::SkipRemainingFiles(path, 11),
            "Файл " + c.shown + " пропущен.\rПропустить и остальные файлы (11)?");
        // Searching backwards from position 0 can match at the start alone, so this compares the
        // beginning of the text and leaves the rest open.
        EXPECT_EQ(
            Texts::CannotOpenForReading(path).rfind("Ошибка!\rФайл " + c.shown + " не открывается для чтения.\r", 0),
            0u);
        EXPECT_EQ(Texts::FileNameOf(path), c.name) << "the name itself stays as it is";
    }
}

TEST(PlainName, KeepsCharactersThatOnlyLookLikeControls)
{
    // Neighbours of the controls, and a stray byte left as it is where the
    // system takes it.
    const std::string kept[] = {"a\u2010b", "a\u200Db", "a\u061Bb", "a\u00A0b",
        "a\xFF"
        "b"};
    // U+2010 is E2 80 90 and shares two bytes with U+202E, so a filter that looked at lead bytes
    // would wrongly drop it. The others border on a dropped range: U+00A0 follows U+009F, U+200D
    // comes before U+200E. Posix is named because Windows would turn \xFF into "_".
    for (const auto& name : kept)
        EXPECT_EQ(PlainStoredName(name, "/c/x.coded", NameSystem::Posix), name);
}

TEST(PlainName, DroppingAControlMakesNoNewOne)
{
    // Without the control in between, the stray bytes around it would be U+202E.
    EXPECT_EQ(PlainStoredName("a\xE2\x80\x01\xAEtxt.exe", "/c/x.coded"), "atxt.exe");
    // Dropping the inner U+202E brings E2 80 and AE together as another one, so what is left has
    // to be examined again after a removal.
    EXPECT_EQ(PlainStoredName("a\xE2\x80\xE2\x80\xAE\xAE"
                              "b",
                  "/c/x.coded"),
        "ab");
    // Nested three deep: the \x01 goes first, then each removal forms the next U+202E until "ab"
    // remains.
    EXPECT_EQ(PlainStoredName("a" + Times("\xE2\x80", 3) + "\x01" + Times("\xAE", 3) + "b", "/c/x.coded"), "ab");
    EXPECT_EQ(PlainStoredName("a\xC2\x1F\x85"
                              "b",
                  "/c/x.coded"),
        "ab");
}

TEST(PlainName, NoHiddenCharacterAndNoOverlongNameSurvives)
{
    // Random names of controls, their stray bytes and long runs.
    const std::string pieces[] = {"\x01", "\x7F", "\xC2", "\x85", "\xE2", "\x80", "\x81", "\xAE", "\xA6", "\xD8",
        "\x9C", "\u202E", "\u2067", "\u200F", "\u061C", "\xC2\x9F", "a", ".", "я", "😀", Times("ю", 40),
        Times("b", 100)};
    std::mt19937 random(7);
    // Here the bound is the last index, since this test has no case for a byte at random.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 16);
    for (int round = 0; round < 20000; ++round) {
        std::string stored;
        for (int n = length(random); n > 0; --n)
            stored += pieces[pick(random)];
        for (NameSystem system : {NameSystem::Posix, NameSystem::Windows}) {
            const std::string offered = PlainStoredName(stored, "/c/x.coded", system);
            ASSERT_LE(NameLength(offered, system), 255u) << stored;
            // A decoded character moves pos on by itself. Where no character starts, the loop
            // steps over one byte, so that a control after a stray byte is still found.
            for (std::size_t pos = 0; pos < offered.size();) {
                auto c = NextUtf8Character(offered, pos);
                if (!c) {
                    ++pos;
                    continue;
                }
                // The ranges are the controls below a space, DEL with U+0080 to U+009F, and the
                // marks, overrides and isolates that change the direction of text.
                ASSERT_FALSE(*c < 0x20 || (*c >= 0x7F && *c <= 0x9F) || (*c >= 0x202A && *c <= 0x202E) ||
                             (*c >= 0x2066 && *c <= 0x2069) || *c == 0x200E || *c == 0x200F || *c == 0x061C)
                    << "U+" << std::hex << static_cast<unsigned>(*c) << " in " << offered;
            }
        }
    }
}

TEST(PlainName, ShortensWhatTheFileSystemCannotTake)
{
    // The first row holds 148 * 2 + 4 = 300 bytes; 255 less ".txt" leaves 251, room for 125
    // letters. The "absurd" extension is longer than a whole name may be, so it is cut like any
    // other text: 2 + 126 * 2 = 254.
    const struct {
        const char* what;
        std::string stored;
        std::string offered;
    } cases[] = {
        {"300 bytes of Cyrillic", Times("я", 148) + ".txt", Times("я", 125) + ".txt"},
        {"255 bytes fit", Times("a", 251) + ".txt", Times("a", 251) + ".txt"},
        {"256 bytes", Times("a", 252) + ".txt", Times("a", 251) + ".txt"},
        {"four-byte characters", Times("😀", 70) + ".txt", Times("😀", 62) + ".txt"},
        {"no extension", Times("ж", 200), Times("ж", 127)},
        {"only the last extension", Times("a", 300) + ".tar.gz", Times("a", 252) + ".gz"},
        {"absurd extension", "a." + Times("я", 200), "a." + Times("я", 126)},
        {"folders do not count", "/" + Times("d", 300) + "/" + Times("b", 10) + ".txt", Times("b", 10) + ".txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The 255 bytes of Linux file systems; Windows counts UTF-16 units.
        const std::string offered = PlainStoredName(c.stored, "/c/x.coded", NameSystem::Posix);
        EXPECT_EQ(offered, c.offered);
        EXPECT_LE(offered.size(), 255u);
    }
}

TEST(FileNames, CodedNameReplacesTheExtension)
{
    // A dot in a folder's name or at the front of the file's name starts no extension, so ".coded"
    // is added there. A dot at the end starts an empty one, which is replaced: "name." gives
    // "name.coded".
    const std::pair<std::string, std::string> cases[] = {
        {"/home/u/report.txt", "/home/u/report.coded"},
        {"/home/u/archive.tar.gz", "/home/u/archive.tar.coded"},
        {"/home/u/README", "/home/u/README.coded"},
        {"/home/u.v2/README", "/home/u.v2/README.coded"},
        {"/home/u/.profile", "/home/u/.profile.coded"},
        {"/home/u/name.", "/home/u/name.coded"},
        {"", ".coded"},
    };
    for (const auto& [path, coded] : cases)
        EXPECT_EQ(CodedFileNameFor(path), coded) << path;
}

} // namespace

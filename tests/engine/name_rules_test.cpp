/*
 * Runs tables of paths and stored names through the name functions, passing the system in as an
 * argument, so that one build can compare the Posix and the Windows answer for the same input. The
 * tests follow a name's way through the program: finding it in a path, deriving the container's
 * name from it, then turning a stored name back into one that can be offered for saving. Calls
 * that take no system are compared with the column of the system the build runs on.
 */
#include "file_names.h"
#include "name_rules.h"
#include "texts.h"

#include <gtest/gtest.h>
#include <string>

// The rules of both systems, checked on every build: where a path's last
// component starts, and which names each system can create.

namespace {

// Repeats whole pieces, so a multi-byte character is not split; a count of zero gives an empty
// string.
std::string Times(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(NameRules, EachSystemSplitsPathsItsOwnWay)
{
    // Posix splits at "/" alone, so a backslash or a colon is part of the name there. Windows
    // splits at "/", "\" and ":", which makes "C:file.txt" the file "file.txt" and "/home/u/a:b\c"
    // the file "c".
    const struct {
        std::string path, posixName, windowsName;
    } cases[] = {
        {"/home/u/report.txt", "report.txt", "report.txt"},
        {"C:\\dir.v2\\file", "C:\\dir.v2\\file", "file"},
        {"C:\\Users\\u\\Отчёт.doc", "C:\\Users\\u\\Отчёт.doc", "Отчёт.doc"},
        {"C:file.txt", "C:file.txt", "file.txt"},
        {"C:/mixed\\both/a.txt", "a.txt", "a.txt"},
        {"\\\\server\\share\\doc.txt", "\\\\server\\share\\doc.txt", "doc.txt"},
        {"\\\\?\\C:\\very\\long\\name.txt", "\\\\?\\C:\\very\\long\\name.txt", "name.txt"},
        {"/home/u/a:b\\c", "a:b\\c", "c"},
        {"plain", "plain", "plain"},
        {"C:\\dir\\", "C:\\dir\\", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.path.substr(NameStart(c.path, NameSystem::Posix)), c.posixName);
        EXPECT_EQ(c.path.substr(NameStart(c.path, NameSystem::Windows)), c.windowsName);
        // FileNameOf takes no system, so the column to expect depends on where the test runs.
        const std::string& here = ThisSystem() == NameSystem::Windows ? c.windowsName : c.posixName;
        EXPECT_EQ(Texts::FileNameOf(c.path), here) << "the texts name files by this system's rules";
    }
}

TEST(NameRules, TheDefaultContainerNameReplacesOnlyTheFileNamesExtension)
{
    // A dot counts as the start of an extension just where it lies inside the name and not at its
    // front. In "C:\dir.v2\file" Posix sees one long name, whose last dot is in "dir.v2", and
    // gives "C:\dir.coded"; Windows sees the name "file", which has no dot, and appends. "D:.v2"
    // differs likewise: on Windows the name is ".v2", with its dot in front.
    const struct {
        std::string path, posix, windows;
    } cases[] = {
        {"C:\\dir.v2\\file", "C:\\dir.coded", "C:\\dir.v2\\file.coded"},
        {"C:\\dir.v2\\file.txt", "C:\\dir.v2\\file.coded", "C:\\dir.v2\\file.coded"},
        {"C:\\Users\\u\\.profile", "C:\\Users\\u\\.coded", "C:\\Users\\u\\.profile.coded"},
        {"D:archive.tar.gz", "D:archive.tar.coded", "D:archive.tar.coded"},
        {"D:.v2", "D:.coded", "D:.v2.coded"},
        {"/home/u.v2/README", "/home/u.v2/README.coded", "/home/u.v2/README.coded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CodedFileNameFor(c.path, NameSystem::Posix), c.posix);
        EXPECT_EQ(CodedFileNameFor(c.path, NameSystem::Windows), c.windows);
        EXPECT_EQ(CodedFileNameFor(c.path), ThisSystem() == NameSystem::Windows ? c.windows : c.posix);
    }
}

TEST(NameRules, AStoredNameIsOfferedAsOneWindowsCanCreate)
{
    // The Posix column equals the stored name except for "..", which no file can have. For Windows
    // a refused character becomes "_", a device name gets "_" in front, and dots and spaces at the
    // end go.
    const struct {
        std::string stored, posix, windows;
    } cases[] = {
        {"report.txt", "report.txt", "report.txt"},
        {"Отчёт за май.doc", "Отчёт за май.doc", "Отчёт за май.doc"},
        // ":" would name an alternate data stream of the file before it.
        {"notes.txt:hidden", "notes.txt:hidden", "notes.txt_hidden"},
        {"C:evil.txt", "C:evil.txt", "C_evil.txt"},
        {"a<b>c\"d|e?f*.txt", "a<b>c\"d|e?f*.txt", "a_b_c_d_e_f_.txt"},
        {"what?", "what?", "what_"},
        // Device names, with or without extensions, in any case.
        {"CON", "CON", "_CON"},
        {"con.txt", "con.txt", "_con.txt"},
        {"Nul.tar.gz", "Nul.tar.gz", "_Nul.tar.gz"},
        {"prn", "prn", "_prn"},
        {"aux.", "aux.", "_aux"},
        {"AUX .txt", "AUX .txt", "_AUX .txt"},
        {"COM1", "COM1", "_COM1"},
        {"com9.log", "com9.log", "_com9.log"},
        {"LPT1", "LPT1", "_LPT1"},
        {"lpt9.doc", "lpt9.doc", "_lpt9.doc"},
        {"COM\u00B9.txt", "COM\u00B9.txt", "_COM\u00B9.txt"},
        // Near misses stay as they are.
        {"COM0", "COM0", "COM0"},
        {"COM10", "COM10", "COM10"},
        {"LPT", "LPT", "LPT"},
        {"CONSOLE.txt", "CONSOLE.txt", "CONSOLE.txt"},
        {"nul_file", "nul_file", "nul_file"},
        {"con.txt.bak", "con.txt.bak", "_con.txt.bak"},
        // Trailing dots and spaces, which Windows would drop from the name.
        {"name. . ", "name. . ", "name"},
        {"report.txt.", "report.txt.", "report.txt"},
        {" leading space", " leading space", " leading space"},
        // Bytes that are not UTF-8 (a name from a Linux container) cannot
        // become a Windows name as they are.
        {"raw\xFF\xFE.bin", "raw\xFF\xFE.bin", "raw__.bin"},
        // Nothing left: the container's own name.
        {"...", "...", "archive"},
        {" . ", " . ", "archive"},
        {"..", "archive", "archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The container's path is given in each system's own form, since the fallback name
        // "archive" is taken from it by the same splitting rules.
        EXPECT_EQ(PlainStoredName(c.stored, "/c/archive.coded", NameSystem::Posix), c.posix);
        EXPECT_EQ(PlainStoredName(c.stored, "C:\\c\\archive.coded", NameSystem::Windows), c.windows);
    }
}

TEST(NameRules, WindowsCountsTheLengthInUtf16Units)
{
    // 255 units on Windows, where Cyrillic letters take one unit each and
    // characters beyond U+FFFF two; 255 bytes on Linux.
    const struct {
        // The extension is kept and the stem is cut at a whole character. With ".txt" there is
        // room for 251: on Posix 125 Cyrillic letters of 2 bytes (254 in all), on Windows 251
        // letters of one unit, or 125 surrogate pairs. In the last row the 71 bytes after the stem
        // are not kept as an extension; the cut leaves five dots at the end, which Windows then
        // loses as well.
        const char* what;
        std::string stored, posix, windows;
    } cases[] = {
        {"Cyrillic", Times("я", 300) + ".txt", Times("я", 125) + ".txt", Times("я", 251) + ".txt"},
        {"255 Cyrillic letters fit on Windows", Times("я", 251) + ".txt", Times("я", 125) + ".txt",
            Times("я", 251) + ".txt"},
        {"four-byte characters", Times("😀", 200) + ".txt", Times("😀", 62) + ".txt", Times("😀", 125) + ".txt"},
        {"ASCII", Times("a", 300) + ".tar.gz", Times("a", 252) + ".gz", Times("a", 252) + ".gz"},
        {"no extension", Times("ж", 300), Times("ж", 127), Times("ж", 255)},
        {"a kept extension", Times("a", 250) + Times(".", 10) + "b", Times("a", 250) + "....b",
            Times("a", 250) + "....b"},
        {"a cut that ends in dots", Times("a", 250) + Times(".", 10) + Times("b", 70), Times("a", 250) + ".....",
            Times("a", 250)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string posix = PlainStoredName(c.stored, "/c/x.coded", NameSystem::Posix);
        const std::string windows = PlainStoredName(c.stored, "C:\\c\\x.coded", NameSystem::Windows);
        EXPECT_EQ(posix, c.posix);
        EXPECT_EQ(windows, c.windows);
        EXPECT_LE(NameLength(posix, NameSystem::Posix), MaxNameLength);
        EXPECT_LE(NameLength(windows, NameSystem::Windows), MaxNameLength);
    }
    // One unit each for the letters, the euro sign and the stray byte, and two for the emoji.
    EXPECT_EQ(NameLength("aя€😀\xFF", NameSystem::Windows), 6u);
    EXPECT_EQ(NameLength("aя€😀\xFF", NameSystem::Posix), 1u + 2 + 3 + 4 + 1);
}

TEST(NameRules, ThisBuildOffersNamesByItsOwnSystemsRules)
{
    // "CON" is no device name here once ":" has become "_", so nothing is put in front. Windows
    // counts 4 + 200 + 4 = 208 units and cuts nothing; Posix counts 408 bytes and keeps 123
    // letters, 4 + 246 + 4 = 254.
    const std::string stored = "CON:" + Times("я", 200) + ".txt";
    const std::string expected =
        ThisSystem() == NameSystem::Windows ? "CON_" + Times("я", 200) + ".txt" : "CON:" + Times("я", 123) + ".txt";
    EXPECT_EQ(PlainStoredName(stored, "x.coded"), expected);
}

} // namespace

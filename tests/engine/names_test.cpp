#include "cp1251.h"
#include "file_names.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// glibc's own windows-1251 converter, as an independent reference.
std::optional<std::string> IconvToUtf8(std::string_view cp1251)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in(cp1251), out(16, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Cp1251, AgreesWithGlibcOnEveryByte)
{
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string byte(1, static_cast<char>(b));
        auto reference = IconvToUtf8(byte);
        if (!reference) {
            EXPECT_EQ(b, 0x98) << "only 0x98 is unassigned";
            EXPECT_FALSE(Utf8ToCp1251(Cp1251ToUtf8(byte)).has_value());
            continue;
        }
        EXPECT_EQ(Cp1251ToUtf8(byte), *reference);
        EXPECT_EQ(Utf8ToCp1251(*reference), byte);
    }
}

TEST(Cp1251, RefusesWhatItCannotHold)
{
    EXPECT_EQ(Utf8ToCp1251("Пароль №1 «ё»"), "\xCF\xE0\xF0\xEE\xEB\xFC \xB9\x31 \xAB\xB8\xBB");
    EXPECT_FALSE(Utf8ToCp1251("日本").has_value());
    EXPECT_FALSE(Utf8ToCp1251("\xFF").has_value()) << "invalid UTF-8";
    EXPECT_FALSE(Utf8ToCp1251("\xC0\xAF").has_value()) << "overlong";
    EXPECT_FALSE(Utf8ToCp1251("\xED\xA0\x80").has_value()) << "surrogate";
    EXPECT_FALSE(Utf8ToCp1251("\xD0").has_value()) << "cut short";
}

TEST(StoredName, RoundTripsAnyNameAndStoresWindows1251Directly)
{
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {
        {"report.txt", "report.txt"},
        {"Отчёт.doc", "\xCE\xF2\xF7\xB8\xF2.doc"},
        {"日本.txt", "&#x65E5;&#x672C;.txt"},
        {"smile😀", "smile&#x1F600;"},
        {"raw\xFF\xFE.bin", "raw&#xDCFF;&#xDCFE;.bin"},
        {"a&#x41;b", "a&#x41;b"},
        {"c\xC2\x98", "c&#x98;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeStoredName(c.name), c.stored);
        EXPECT_EQ(DecodeStoredName(c.stored), c.name);
    }
}

TEST(FileNames, CodedNameReplacesTheExtension)
{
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

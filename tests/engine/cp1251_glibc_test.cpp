/*
 * Converts the bytes 1 to 255 one at a time with iconv and checks Cp1251ToUtf8 and Utf8ToCp1251
 * against the answer, in both directions.
 */
#include "cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <optional>
#include <string>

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
    // outLeft counts the unused bytes: a two-byte letter leaves 14 of 16, so two are kept.
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Cp1251, AgreesWithGlibcOnEveryByte)
{
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string byte(1, static_cast<char>(b));
        auto reference = IconvToUtf8(byte);
        // An iconv that fails to open also lands here, and then every byte but 0x98 fails the
        // expectation.
        if (!reference) {
            EXPECT_EQ(b, 0x98) << "only 0x98 is unassigned";
            EXPECT_FALSE(Utf8ToCp1251(Cp1251ToUtf8(byte)).has_value());
            continue;
        }
        EXPECT_EQ(Cp1251ToUtf8(byte), *reference);
        EXPECT_EQ(Utf8ToCp1251(*reference), byte);
    }
}

} // namespace

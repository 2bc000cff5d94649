/*
 * Converts text between UTF-8 and windows-1251, and packs file names into windows-1251 bytes from
 * which they can be unpacked. Both directions use one table: decoding indexes it by byte, encoding
 * searches it by code point. A name's characters and stray bytes that have no windows-1251 byte
 * are written as "&#xHEX;" escapes. The encoder calls the decoder's own escape test to decide when
 * a literal "&" must be escaped, so the two must agree on what an escape is. Functions that walk
 * text share a position that moves on only after a successful decode.
 */
#include "cp1251.h"

#include <array>
#include <cstdint>
#include <utility>

namespace {

// Unicode code points of the bytes 0x80..0xFF (0x98 has none).
constexpr std::array<char16_t, 128> HighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

// The table's slot for byte 0x98 holds this value, so decoding that byte gives U+0098, but ByteOf
// refuses the way back.
constexpr char16_t Unassigned = 0x0098;

std::optional<unsigned char> ByteOf(char32_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    if (c == Unassigned)
        return std::nullopt;
    for (std::size_t i = 0; i < HighHalf.size(); ++i) {
        // The index is the byte's distance from 0x80: U+0410 sits at index 0x40 and gives byte
        // 0xC0.
        if (HighHalf[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

// Decodes one UTF-8 sequence at text[pos]; nothing when it is malformed,
// overlong, a surrogate or beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    int extra;
    char32_t c;
    if (lead < 0x80) {
        ++pos;
        // Leads 0xC0 and 0xC1 could only start overlong forms, and 0x80..0xBF are continuation
        // bytes, so they all fall through to the refusal.
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // pos + extra is the index of the sequence's last byte, so a sequence cut off by the end of
    // the text is refused before it is read.
    if (pos + extra >= text.size())
        return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    // Indexed by the number of continuation bytes: E0 80 80 decodes to 0, below the 0x800 that
    // three bytes must reach, and is refused as overlong.
    static constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < Smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    // Every refusal above leaves pos where it was, and callers rely on that to handle the
    // offending byte themselves.
    pos += extra + 1;
    return c;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t RawByteBase = 0xDC00; // U+DC80..U+DCFF stand for raw bytes

void AppendEscape(std::string& out, char32_t c)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string digits;
    // The body runs at least once, so zero gives "0". Digits come out lowest first and go in at
    // the front: 0x26 gives "6", then "26".
    do {
        digits.insert(digits.begin(), Hex[c & 0xF]);
        c >>= 4;
    } while (c != 0);
    out += "&#x";
    out += digits;
    out += ';';
}

// Parses "&#xHEX;" at stored[pos]; the code point and the escape's length.
std::optional<std::pair<char32_t, std::size_t>> ParseEscape(std::string_view stored, std::size_t pos)
{
    if (stored.substr(pos, 3) != "&#x")
        return std::nullopt;
    char32_t c = 0;
    std::size_t i = pos + 3;
    std::size_t digits = 0;
    // A seventh digit is let in so that the check below can see there are too many; seven digits
    // fill 28 bits, so c cannot overflow.
    for (; i < stored.size() && digits <= 6; ++i, ++digits) {
        char h = stored[i];
        int v;
        if (h >= '0' && h <= '9')
            v = h - '0';
        else if (h >= 'A' && h <= 'F')
            v = h - 'A' + 10;
        else
            break;
        c = (c << 4) | static_cast<char32_t>(v);
    }
    // Leading zeros count towards the limit: "&#x000026;" is an escape, while "&#x0000026;" is
    // plain text.
    if (digits == 0 || digits > 6 || i >= stored.size() || stored[i] != ';' || c > 0x10FFFF)
        return std::nullopt;
    return std::pair{c, i + 1 - pos};
}

constexpr char32_t Ampersand = U'&';

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// The bytes an escape at stored[pos] stands for and the escape's length, or
// nothing when there is no escape there. Only what EncodeStoredName writes
// counts: "&#x26;", a raw byte, or a character windows-1251 has no byte for.
std::optional<std::pair<std::string, std::size_t>> EscapeAt(std::string_view stored, std::size_t pos)
{
    auto escape = ParseEscape(stored, pos);
    if (!escape)
        return std::nullopt;
    auto [c, length] = *escape;
    std::string bytes;
    // Raw bytes are tested before surrogates because their code points lie in the surrogate range.
    // "&#x41;" is no escape, since "A" has a byte of its own, and stays as six literal characters.
    if (c == Ampersand)
        bytes += '&';
    else if (c >= RawByteBase + 0x80 && c <= RawByteBase + 0xFF)
        bytes += static_cast<char>(c - RawByteBase);
    else if (!IsSurrogate(c) && !ByteOf(c))
        AppendUtf8(bytes, c);
    else
        return std::nullopt;
    return std::pair{std::move(bytes), length};
}

} // namespace

bool IsCp1251Character(char32_t c)
{
    return ByteOf(c).has_value();
}

std::optional<unsigned char> Cp1251ByteOf(char32_t c)
{
    return ByteOf(c);
}

// All or nothing: one malformed sequence or unmappable character discards the whole result. Empty
// input gives an empty string, not a failure.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        auto c = DecodeUtf8(utf8, pos);
        if (!c)
            return std::nullopt;
        auto b = ByteOf(*c);
        if (!b)
            return std::nullopt;
        out += static_cast<char>(*b);
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251)
{
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (char ch : cp1251) {
        auto b = static_cast<unsigned char>(ch);
        AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{HighHalf[b - 0x80]});
    }
    return out;
}

// Returns nothing both at the end and at a malformed sequence, with pos unchanged; comparing pos
// with the text's size tells them apart.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& pos)
{
    if (pos >= text.size())
        return std::nullopt;
    return DecodeUtf8(text, pos);
}

// True needs at least one malformed byte and no valid multi-byte sequence, so pure ASCII and empty
// names give false. The bytes CF F0 give true: F0 cannot continue CF, and then lacks its own
// continuation bytes.
bool IsWindows1251Name(std::string_view name)
{
    bool invalid = false;
    for (std::size_t pos = 0; pos < name.size();) {
        std::size_t start = pos;
        if (DecodeUtf8(name, pos)) {
            if (pos - start > 1)
                return false;
        } else if (name[start] == '\x98') {
            // Converted as windows-1251, this byte would be stored as an escape for U+0098 and
            // come back as two UTF-8 bytes; as a raw byte it comes back unchanged.
            return false;
        } else {
            invalid = true;
            pos = start + 1;
        }
    }
    return invalid;
}

// The recursion goes one level deep, because the converted name is valid UTF-8 and fails the test.
// Such a name decodes to UTF-8, not to its first bytes: CF F0 comes back as D0 9F D1 80.
std::string EncodeStoredName(std::string_view name)
{
    // Its UTF-8 holds only characters windows-1251 has bytes for, so it is
    // stored as the bytes it came in.
    if (IsWindows1251Name(name))
        return EncodeStoredName(Cp1251ToUtf8(name));
    std::string out;
    for (std::size_t pos = 0; pos < name.size();) {
        std::size_t start = pos;
        auto c = DecodeUtf8(name, pos);
        if (!c) {
            // ASCII always decodes, so the byte here is at least 0x80 and lands in the range
            // EscapeAt accepts: FF becomes "&#xDCFF;".
            AppendEscape(out, RawByteBase + static_cast<unsigned char>(name[start]));
            pos = start + 1;
        } else if (*c == Ampersand && EscapeAt(name, start)) {
            // The characters of an escape are all ASCII and stored as they
            // are, so what follows this "&" in the name follows it in the
            // stored name too: decoding would read an escape here.
            AppendEscape(out, Ampersand);
        } else if (auto b = ByteOf(*c)) {
            out += static_cast<char>(*b);
        } else {
            AppendEscape(out, *c);
        }
    }
    return out;
}

// Cannot fail: whatever is not an escape is taken byte by byte. Decoded output is not scanned
// again, so "&#x26;#x26;" gives the literal name "&#x26;".
std::string DecodeStoredName(std::string_view stored)
{
    std::string out;
    for (std::size_t pos = 0; pos < stored.size();) {
        if (auto escape = EscapeAt(stored, pos)) {
            out += escape->first;
            pos += escape->second;
            continue;
        }
        auto b = static_cast<unsigned char>(stored[pos]);
        AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{HighHalf[b - 0x80]});
        ++pos;
    }
    return out;
}

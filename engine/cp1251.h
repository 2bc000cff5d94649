#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Conversion between UTF-8 (the file system and the window) and windows-1251
// (passwords and the file name stored in a container).

// Whether one Unicode character has a windows-1251 byte.
bool IsCp1251Character(char32_t c);

// The windows-1251 byte of one Unicode character; nothing when it has none.
std::optional<unsigned char> Cp1251ByteOf(char32_t c);

// The windows-1251 bytes of a UTF-8 text; nothing when the text is not valid
// UTF-8 or holds a character windows-1251 has no byte for.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);

// The UTF-8 text of windows-1251 bytes. The one unassigned byte, 0x98, becomes
// U+0098 so that nothing is lost.
std::string Cp1251ToUtf8(std::string_view cp1251);

// The Unicode character UTF-8 encodes at text[pos], with pos moved past it;
// nothing, and pos left as it was, when the bytes there are not a valid
// character (malformed, overlong, a surrogate, beyond U+10FFFF or cut short)
// or pos is at the end.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& pos);

// Whether a file name is an 8-bit name of the kind Windows systems write
// (windows-1251, or Latin-1 from other disks) rather than UTF-8: it is not
// valid UTF-8, no part of it is a character UTF-8 writes in several bytes, and
// it holds no 0x98, the one byte windows-1251 leaves unassigned.
bool IsWindows1251Name(std::string_view name);

// A file name as stored in a container. A windows-1251 name
// (IsWindows1251Name) is stored as its bytes, as the program stores every
// name it can, so it decodes to the UTF-8 of its windows-1251 reading. In
// any other name, characters windows-1251 can hold are stored as their byte,
// any other character as "&#xHEX;" with its code point (upper-case hex
// digits), and a byte that is not valid UTF-8 as "&#xDCnn;" (the code points
// U+DC80..U+DCFF never occur in a name otherwise). In both, an "&" of the name
// itself is stored as "&#x26;" where it would otherwise start such an escape,
// and as itself everywhere else. Decoding therefore gives every name back
// exactly, but for a windows-1251 name, which comes back in UTF-8.
std::string EncodeStoredName(std::string_view name);

// The inverse of EncodeStoredName: the UTF-8 name (raw bytes where a name
// that is not a windows-1251 one held invalid UTF-8). An escape stands for a character only where
// EncodeStoredName could have written it: "&#x26;", "&#xDC80;".."&#xDCFF;" and
// the code points windows-1251 has no byte for. Any other "&#x...;", such as
// one naming a character windows-1251 could have stored directly, is text and
// stays as it is. Names written before "&" was escaped decode as they always
// did, unless they hold the text "&#x26;" itself, which now reads as "&".
std::string DecodeStoredName(std::string_view stored);

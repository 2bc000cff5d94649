#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversion between UTF-8 (the file system and the window) and windows-1251
// (passwords and the file name stored in a container).

// Whether one Unicode character has a windows-1251 byte.
bool IsCp1251Character(char32_t c);

// The windows-1251 bytes of a UTF-8 text; nothing when the text is not valid
// UTF-8 or holds a character windows-1251 has no byte for.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);

// The UTF-8 text of windows-1251 bytes. The one unassigned byte, 0x98, becomes
// U+0098 so that nothing is lost.
std::string Cp1251ToUtf8(std::string_view cp1251);

// A file name as stored in a container. Characters windows-1251 can hold are
// stored as their byte. Any other character is stored as "&#xHEX;" with its
// code point, and a byte that is not valid UTF-8 as "&#xDCnn;" (the code points
// U+DC80..U+DCFF never occur in a name otherwise), so that decoding gives the
// original name back exactly.
std::string EncodeStoredName(std::string_view utf8Name);

// The inverse of EncodeStoredName: the UTF-8 name (raw bytes where the name
// held invalid UTF-8). A "&#x...;" that names a character windows-1251 could
// have stored directly is not an escape and stays as it is.
std::string DecodeStoredName(std::string_view stored);

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How the two kinds of system the program runs on split paths and which file
// names they can create. Both sets of rules are built everywhere, so that
// each is tested on every build; ThisSystem() says which one applies.
enum class NameSystem { Posix, Windows };

// The system this build is for.
NameSystem ThisSystem();

// Where the last component of a path starts: after the last "/" on POSIX,
// where "\" and ":" are ordinary characters of a name; after the last "\",
// "/" or ":" (of a drive letter, "C:name") on Windows.
std::size_t NameStart(std::string_view path, NameSystem system = ThisSystem());

// The longest file name both systems take: 255 UTF-8 bytes on Linux file
// systems, 255 UTF-16 code units on Windows.
inline constexpr std::size_t MaxNameLength = 255;

// A name's length as the system counts it against MaxNameLength: bytes on
// POSIX; UTF-16 code units on Windows, where a byte that is not part of a
// valid UTF-8 character counts as the one unit that replaces it.
std::size_t NameLength(std::string_view name, NameSystem system);

// A plain name changed where the system could not create it as it is. POSIX
// takes any name but "", "." and "..", which callers check. On Windows every
// character of < > : " / \ | ? * and every byte that is not valid UTF-8
// becomes "_" (a ":" would name an alternate data stream of another file),
// trailing dots and spaces are dropped (the system would drop them itself),
// and a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or
// without an extension, in any case) gets a "_" in front. The result can be
// empty.
std::string CreatableName(std::string name, NameSystem system);

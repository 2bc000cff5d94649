#pragma once

#include "name_rules.h"

#include <string>
#include <string_view>

// The default container path for a source: the extension of the last
// component (from its last dot on) replaced by ".coded", or ".coded" appended
// when there is none. A leading dot starts a hidden file's name, not an
// extension: ".profile" becomes ".profile.coded". The last component is found
// by the system's rules: on Windows "C:\dir.v2\file" has no extension.
std::string CodedFileNameFor(std::string_view path, NameSystem system = ThisSystem());

// The text without the characters that must not reach the window from a file
// name: the C0 controls (a line break among them), DEL, the C1 controls, and
// the bidirectional controls, which would show it in another order than it
// has ("\u202Etxt.exe" shows as "exe.txt"). Bytes that are not valid UTF-8
// stay as they are.
std::string WithoutHiddenCharacters(std::string_view text);

// A name read from a container, reduced to a plain file name before it is
// offered: only the text after the last "/" or "\", without control
// characters (C0, DEL, C1) and without the bidirectional controls that would
// show it in another order than it has. A name longer than the system takes
// (MaxNameLength: 255 bytes on Linux, 255 UTF-16 units on Windows) is
// shortened to fit, between two characters and before its extension, which
// it keeps unless the extension alone is longer than 64. On Windows it is
// then made creatable there (CreatableName). When nothing usable is left
// ("", ".", ".."), the container's own name without its extension is
// offered, or "file".
std::string PlainStoredName(
    std::string_view storedName, std::string_view containerPath, NameSystem system = ThisSystem());

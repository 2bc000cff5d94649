#pragma once

#include "fuzz_window.h"

#include <string_view>

// The UTF-8 of the characters an offered name must not hold besides the C0
// controls and DEL: the C1 controls (C2 80..C2 9F, matched separately) and
// the bidirectional controls. Each starts with a lead byte, so finding the
// bytes anywhere means finding the character, whatever stray bytes are near.
inline constexpr std::string_view HiddenCharacters[] = {
    "\xD8\x9C",                                                     // U+061C
    "\xE2\x80\x8E", "\xE2\x80\x8F",                                 // U+200E, U+200F
    "\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC",                 // U+202A..
    "\xE2\x80\xAD", "\xE2\x80\xAE",                                 // ..U+202E
    "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9", // U+2066..U+2069
};

// The longest file name a Linux file system takes.
inline constexpr std::size_t MaxFileNameBytes = 255;

// Whether a name holds a control or bidirectional control character.
inline bool HoldsHiddenCharacter(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if (c < 0x20 || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F))
            return true;
    }
    for (auto hidden : HiddenCharacters) {
        if (name.find(hidden) != std::string_view::npos)
            return true;
    }
    return false;
}

// What a name offered in the save dialog must be: one plain file name a
// Linux file system takes, never empty, "." or "..", with no "/" and nothing
// that hides or reorders what the user sees.
inline void CheckPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        FuzzFailure("an unusable file name was offered", name);
    if (name.size() > MaxFileNameBytes)
        FuzzFailure("an offered file name is longer than 255 bytes", name);
    if (name.find('/') != std::string_view::npos)
        FuzzFailure("an offered file name holds a slash", name);
    if (HoldsHiddenCharacter(name))
        FuzzFailure("an offered file name holds a control character", name);
}

#pragma once

#include "keystream.h"
#include "shared_state.h"

#include <cstdint>
#include <string>
#include <utility>

// What a wipe writes, worked out from the keystream alone.

// Where the keystream stands after `count` more bytes from `state`.
inline double StateAfter(double state, std::int64_t count)
{
    double saved = KeyState;
    KeyState = state;
    for (std::int64_t i = 0; i < count; ++i)
        NextKeyByte();
    std::swap(saved, KeyState);
    return saved;
}

// The pattern of pass `pass` (1-based) of a wipe starting from `state`.
inline std::string Pattern(double state, int pass)
{
    double saved = KeyState;
    KeyState = StateAfter(state, (pass - 1) * BlockSize);
    std::string pattern(static_cast<std::size_t>(BlockSize), '\0');
    for (auto& b : pattern)
        b = static_cast<char>(NextKeyByte());
    KeyState = saved;
    return pattern;
}

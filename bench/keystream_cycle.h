#pragma once

#include "keystream.h"
#include "shared_state.h"

#include <cstdint>
#include <optional>

// Brent's cycle detection on the generator's state, from where KeyState
// stands: the length of the cycle the stream runs into within `limit` steps,
// if it does. KeyState is left wherever the search stopped.
inline std::optional<std::uint64_t> KeystreamCycleWithin(std::uint64_t limit)
{
    std::uint64_t power = 1, length = 1;
    double tortoise = KeyState;
    NextKeyByte();
    double hare = KeyState;
    for (std::uint64_t steps = 0; steps < limit; ++steps) {
        if (hare == tortoise)
            return length;
        if (power == length) {
            tortoise = hare;
            power *= 2;
            length = 0;
        }
        NextKeyByte();
        hare = KeyState;
        ++length;
    }
    return std::nullopt;
}

// How many steps from `start` come before a cycle of `length` steps begins.
inline std::uint64_t KeystreamTailBefore(double start, std::uint64_t length)
{
    KeyState = start;
    for (std::uint64_t i = 0; i < length; ++i)
        NextKeyByte();
    double ahead = KeyState, behind = start;
    std::uint64_t tail = 0;
    while (ahead != behind) {
        KeyState = ahead;
        NextKeyByte();
        ahead = KeyState;
        KeyState = behind;
        NextKeyByte();
        behind = KeyState;
        ++tail;
    }
    return tail;
}

#pragma once

#include "keystream.h"

#include <cstdint>
#include <string>

// A container laid out here, field by field, from the keystream alone and
// independently of the engine's writer: a 32-bit little-endian length XOR
// one key byte, then the bytes XOR key bytes, for the password and then the
// stored name; then the contents XOR key bytes.
inline std::string ExpectedContainer(
    const std::string& password, const std::string& storedName, const std::string& payload)
{
    FoldPassword(password);
    std::string out;
    auto field = [&](const std::string& bytes) {
        const std::uint32_t length = static_cast<std::uint32_t>(bytes.size()) ^ (NextKeyByte() & 0xFF);
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(length >> (8 * i));
        for (char c : bytes)
            out += static_cast<char>(c ^ NextKeyByte());
    };
    field(password);
    field(storedName);
    for (char c : payload)
        out += static_cast<char>(c ^ NextKeyByte());
    return out;
}

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Converts the text of a numeric setting to a signed 32-bit integer, the way
// the settings store reads its values:
//
//   - leading spaces are skipped (only spaces, nothing else);
//   - an optional "+" or "-" follows;
//   - then either decimal digits whose value, with the sign applied, fits in
//     32 bits ("-2147483648" converts, "2147483648" does not),
//   - or "$", "x", "X", "0x" or "0X" and one to eight hexadecimal digits of
//     either case. The digits give the 32-bit pattern, so "$FFFFFFFF" is -1.
//     A "-" before the prefix negates that pattern modulo 2^32: "-$10" is
//     -16, "-$FFFFFFFF" is 1 and "-$80000000" stays -2147483648.
//
// Anything else does not convert: an empty text, a lone sign, a prefix with no
// digits, more than eight hexadecimal digits, a decimal value out of range,
// and any character after the number, trailing spaces included ("12 ").
std::optional<std::int32_t> RegistryTextToInt(std::string_view text);

#include "registry_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

struct Conversion {
    std::string_view text;
    std::optional<std::int32_t> expected;
};

constexpr std::optional<std::int32_t> None = std::nullopt;

const Conversion Conversions[] = {
    // Decimal, with the 32-bit limits on both sides.
    {"2", 2},
    {"-20", -20},
    {"+5", 5},
    {"0", 0},
    {"007", 7},
    {"2147483647", 2147483647},
    {"2147483648", None},
    {"-2147483648", INT32_MIN},
    {"-2147483649", None},
    {"99999999999999999999", None},
    // Leading spaces only.
    {" 12", 12},
    {"   -3", -3},
    {"12 ", None},
    {"\t12", None},
    {"- 1", None},
    // Hexadecimal after each prefix, digits of either case, up to eight.
    {"$FF", 255},
    {"$ff", 255},
    {"x1f", 31},
    {"X1F", 31},
    {"0x7fffffff", 2147483647},
    {"0X10", 16},
    {"$FFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"$00000010", 16},
    {"$123456789", None},
    {" $a", 10},
    // A sign before the prefix negates the 32-bit pattern.
    {"-$10", -16},
    {"+$10", 16},
    {"-0x1", -1},
    {"-$FFFFFFFF", 1},
    {"-$80000000", INT32_MIN},
    // Not numbers.
    {"", None},
    {" ", None},
    {"abc", None},
    {"1a", None},
    {"+", None},
    {"-", None},
    {"$", None},
    {"0x", None},
    {"x", None},
    {"$G", None},
    {"0x1g", None},
    {"$ 1", None},
    {"00x10", None},
    {"+-1", None},
    {"1.0", None},
    {"1e3", None},
};

TEST(RegistryTextToInt, ConvertsByTheStoreRules)
{
    for (const Conversion& conversion : Conversions) {
        EXPECT_EQ(RegistryTextToInt(conversion.text), conversion.expected) << "text: \"" << conversion.text << "\"";
    }
}

} // namespace

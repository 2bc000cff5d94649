#pragma once

#include <cstdint>

// Reading and setting the x87 control word in tests.

inline std::uint16_t X87ControlWord()
{
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

// Loads `word` into the x87 control word for its lifetime and puts back the
// one it found, whatever way the test leaves.
class ControlWordOverride {
public:
    explicit ControlWordOverride(std::uint16_t word) : saved_(X87ControlWord()) { Load(word); }
    ~ControlWordOverride() { Load(saved_); }
    ControlWordOverride(const ControlWordOverride&) = delete;
    ControlWordOverride& operator=(const ControlWordOverride&) = delete;

private:
    static void Load(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }
    std::uint16_t saved_;
};

// Control word fields: precision in bits 8-9 (0: 24-bit, 2: 53-bit, 3: 64-bit
// significand), rounding in bits 10-11 (0 nearest, 1 down, 2 up, 3 toward zero).
inline constexpr std::uint16_t PrecisionAndRounding = 0x0F00;
inline constexpr std::uint16_t Extended64ToNearest = 0x0300;

inline const struct WrongMode {
    const char* name;
    std::uint16_t precisionAndRounding;
} WrongModes[] = {
    {"53-bit precision", 0x0200},
    {"24-bit precision", 0x0000},
    {"64-bit, rounding toward zero", 0x0F00},
    {"64-bit, rounding down", 0x0700},
    {"64-bit, rounding up", 0x0B00},
};

inline std::uint16_t WithMode(std::uint16_t word, std::uint16_t precisionAndRounding)
{
    return static_cast<std::uint16_t>((word & ~PrecisionAndRounding) | precisionAndRounding);
}

#pragma once

// Inline part of keystream.h: one generator step.

#include "keystream_portable.h"
#include "shared_state.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// Set by a run's self-check when the x87 cannot be trusted on this machine:
// the run then draws its bytes from the integer step.
extern bool PortableStepInUse;

#if ULMAVEX_X87_STEP
namespace keystream_detail {

// Adding 1.5 * 2^63 to a long double of magnitude below 2^62 puts the sum where
// the spacing of long doubles is exactly 1, so the addition itself rounds to an
// integer, ties to even; subtracting it again is exact. This is the x87's own
// round-to-nearest without a library call or a change of rounding mode. It
// holds only with the unit at 64-bit precision and rounding to nearest: at
// 53-bit precision the sum lands on a multiple of 2048 instead, and the state
// goes negative and then NaN within a few steps.
inline constexpr long double RoundingShift = 0x1.8p63L;

inline long double RoundToEven(long double x)
{
    return (x + RoundingShift) - RoundingShift;
}

// The fractional part t - floor(t) of a positive t below 2^62, rounded to
// double. With d = t - round(t) in [-0.5, 0.5], it is d, or d + 1 when d is
// negative; both sums are exact in extended precision. Choosing between the
// two doubles by d's sign bit avoids a branch that would be mispredicted on
// every other byte.
inline double FractionalPart(long double t)
{
    long double d = t - RoundToEven(t);
    auto direct = std::bit_cast<std::uint64_t>(static_cast<double>(d));
    auto wrapped = std::bit_cast<std::uint64_t>(static_cast<double>(d + 1.0L));
    std::uint64_t negative = 0 - (direct >> 63); // all ones when d < 0
    return std::bit_cast<double>(direct ^ ((direct ^ wrapped) & negative));
}

// The state after one step from `state`.
inline double Step(double state)
{
    long double t = static_cast<long double>(state) * static_cast<long double>(StateScale);
    t = t + StateOffset;
    t = __builtin_sqrtl(t); // t > 0: the bare fsqrt instruction
    t = t * static_cast<long double>(StateStretch);
    return FractionalPart(t);
}

// 256 * state - 0.5 rounded to the nearest integer, ties to even.
inline std::int32_t X87KeyByteOf(double state)
{
    long double scaled = static_cast<long double>(state) * 256.0L - 0.5L;
    // The rounded value is a whole number in 0..256, so the conversions below
    // are exact.
    return static_cast<std::int32_t>(static_cast<double>(RoundToEven(scaled)));
}

inline void X87XorKeyStream(double& keyState, unsigned char* data, std::size_t size)
{
    // The state stays in a local for the loop, so no byte store into `data`
    // can be taken for a change of the state.
    double state = keyState;
    for (std::size_t i = 0; i < size; ++i) {
        state = Step(state);
        data[i] ^= static_cast<unsigned char>(X87KeyByteOf(state));
    }
    keyState = state;
}

} // namespace keystream_detail
#endif

inline std::int32_t NextKeyByte()
{
#if ULMAVEX_X87_STEP
    if (!PortableStepInUse) {
        KeyState = keystream_detail::Step(KeyState);
        return keystream_detail::X87KeyByteOf(KeyState);
    }
#endif
    KeyState = PortableStep(KeyState);
    return PortableKeyByteOf(KeyState);
}

inline void XorKeyStream(unsigned char* data, std::size_t size)
{
#if ULMAVEX_X87_STEP
    if (!PortableStepInUse) {
        keystream_detail::X87XorKeyStream(KeyState, data, size);
        return;
    }
#endif
    PortableXorKeyStream(KeyState, data, size);
}

inline std::int32_t KeyByteOf(double state)
{
#if ULMAVEX_X87_STEP
    if (!PortableStepInUse)
        return keystream_detail::X87KeyByteOf(state);
#endif
    return PortableKeyByteOf(state);
}

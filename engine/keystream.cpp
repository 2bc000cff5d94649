#include "keystream.h"

#include "shared_state.h"

namespace {

// Adding 1.5 * 2^63 to a long double of magnitude below 2^62 puts the sum where
// the spacing of long doubles is exactly 1, so the addition itself rounds to an
// integer, ties to even; subtracting it again is exact. This is the x87's own
// round-to-nearest without a library call or a change of rounding mode.
constexpr long double RoundingShift = 0x1.8p63L;

inline long double RoundToEven(long double x)
{
    return (x + RoundingShift) - RoundingShift;
}

inline long double Floor(long double x)
{
    long double r = RoundToEven(x);
    return r > x ? r - 1.0L : r;
}

} // namespace

void FoldPassword(std::string_view password)
{
    KeyState = 0.0;
    for (char c : password) {
        long double product = static_cast<long double>(KeyState) * FoldFactor;
        long double sum = product + static_cast<long double>(static_cast<unsigned char>(c));
        KeyState = static_cast<double>(sum);
    }
}

std::int32_t NextKeyByte()
{
    long double t = static_cast<long double>(KeyState) * static_cast<long double>(StateScale);
    t = t + StateOffset;
    t = __builtin_sqrtl(t);
    t = t * static_cast<long double>(StateStretch);
    t = t - Floor(t);
    KeyState = static_cast<double>(t);
    return KeyByteOf(KeyState);
}

std::int32_t KeyByteOf(double state)
{
    long double scaled = static_cast<long double>(state) * 256.0L - 0.5L;
    // The rounded value is a whole number in 0..256, so the conversions below
    // are exact.
    return static_cast<std::int32_t>(static_cast<double>(RoundToEven(scaled)));
}

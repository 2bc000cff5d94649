#pragma once

// The keystream generator of keystream.h computed with integer arithmetic
// only, for machines without the x87: it gives bit for bit the states and key
// bytes the x87 gives, so such a machine reads and writes the same .coded
// files.
//
// The x87 rounds every product, sum and square root to a 64-bit significand,
// to nearest with ties to even, and a value to double only where the state is
// stored. Extended below is such a value, and each operation on it rounds
// exactly as the x87 does. What the code relies on, and what the generator
// guarantees (see the comments on the constants in keystream.h):
//  - every operand and result is finite, not negative, and either zero or
//    normal: no NaN, no infinity, no subnormal, no negative zero;
//  - exponents stay far inside every range used here (the values lie between
//    2^-64 and 2^20), so nothing overflows or underflows, neither the int32
//    exponent nor the exponent of a double;
//  - the square root is taken of positive values only;
//  - round to integer sees values below 2^62.
// Zero occurs as the state 0.0 (after an empty password, or a fractional part
// that is exactly 0) and as a password byte 0; every operation that can meet
// it handles it.
//
// This header does not include keystream.h, so that it stands on its own;
// the constants are given here by their exact bits and checked against
// keystream.h's by the tests.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace portable_detail {

// ---------------------------------------------------------------------------
// 128-bit unsigned integers. The arithmetic below is written once, against
// this small interface, and works with either type.

// Two 64-bit halves: for compilers without a 128-bit integer type.
class U128Pair {
public:
    constexpr U128Pair() = default;
    constexpr U128Pair(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    static constexpr U128Pair Product(std::uint64_t a, std::uint64_t b)
    {
        const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
        const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
        const std::uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh;
        const std::uint64_t highLow = aHigh * bLow, highHigh = aHigh * bHigh;
        // Three 32-bit pieces and a carry: cannot overflow 64 bits.
        const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
        return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), (middle << 32) | (lowLow & 0xFFFFFFFFu)};
    }

    constexpr std::uint64_t High() const { return high_; }
    constexpr std::uint64_t Low() const { return low_; }

    friend constexpr U128Pair operator+(U128Pair a, U128Pair b)
    {
        const std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_), low};
    }
    friend constexpr U128Pair operator-(U128Pair a, U128Pair b)
    {
        return {a.high_ - b.high_ - (a.low_ < b.low_), a.low_ - b.low_};
    }
    friend constexpr U128Pair operator|(U128Pair a, U128Pair b) { return {a.high_ | b.high_, a.low_ | b.low_}; }
    // 0 <= n < 128 for both shifts.
    friend constexpr U128Pair operator<<(U128Pair a, int n)
    {
        if (n >= 64)
            return {a.low_ << (n - 64), 0};
        if (n == 0)
            return a;
        return {(a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n};
    }
    friend constexpr U128Pair operator>>(U128Pair a, int n)
    {
        if (n >= 64)
            return {0, a.high_ >> (n - 64)};
        if (n == 0)
            return a;
        return {a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n))};
    }
    friend constexpr bool operator==(U128Pair a, U128Pair b) = default;

private:
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#ifdef __SIZEOF_INT128__
// The compiler's own 128-bit integer: a product is one instruction.
class U128Native {
public:
    constexpr U128Native() = default;
    constexpr U128Native(std::uint64_t high, std::uint64_t low)
        : value_((static_cast<unsigned __int128>(high) << 64) | low)
    {
    }

    static constexpr U128Native Product(std::uint64_t a, std::uint64_t b)
    {
        return U128Native(static_cast<unsigned __int128>(a) * b);
    }

    constexpr std::uint64_t High() const { return static_cast<std::uint64_t>(value_ >> 64); }
    constexpr std::uint64_t Low() const { return static_cast<std::uint64_t>(value_); }

    friend constexpr U128Native operator+(U128Native a, U128Native b) { return U128Native(a.value_ + b.value_); }
    friend constexpr U128Native operator-(U128Native a, U128Native b) { return U128Native(a.value_ - b.value_); }
    friend constexpr U128Native operator|(U128Native a, U128Native b) { return U128Native(a.value_ | b.value_); }
    friend constexpr U128Native operator<<(U128Native a, int n) { return U128Native(a.value_ << n); }
    friend constexpr U128Native operator>>(U128Native a, int n) { return U128Native(a.value_ >> n); }
    friend constexpr bool operator==(U128Native a, U128Native b) = default;

private:
    explicit constexpr U128Native(unsigned __int128 value) : value_(value) {}
    unsigned __int128 value_ = 0;
};

using U128 = U128Native;
#else
using U128 = U128Pair;
#endif

template <typename Wide>
constexpr bool IsZero(Wide x)
{
    return (x.High() | x.Low()) == 0;
}

template <typename Wide>
constexpr int CountLeadingZeros(Wide x)
{
    return x.High() != 0 ? std::countl_zero(x.High()) : 64 + std::countl_zero(x.Low());
}

// x >> n, with a 1 put into the lowest bit when the shift drops a nonzero
// bit. Further rounding at bit 62 or above then sees the same value as for
// the exact x / 2^n: the lowest bit only tells whether something is left.
template <typename Wide>
constexpr Wide ShiftRightSticky(Wide x, std::uint32_t n)
{
    if (n >= 128)
        return Wide(0, IsZero(x) ? 0 : 1);
    const Wide kept = x >> static_cast<int>(n);
    return kept | Wide(0, (kept << static_cast<int>(n)) == x ? 0 : 1);
}

// ---------------------------------------------------------------------------
// The x87's extended format, without sign.

// The value significand_ * 2^(exponent_ - 63): bit 63 of significand_ is set,
// so the value lies in [2^exponent_, 2^(exponent_ + 1)), or significand_ is 0
// and the value is zero (exponent_ then means nothing).
struct Extended {
    std::uint64_t significand_;
    std::int32_t exponent_;
};

inline constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;

// ln 2 and sqrt 2 as keystream.h's long double literals round them, and the
// two float constants, all exact.
inline constexpr Extended FoldFactor = {0xB17217F7D1CF79ACu, -1};
inline constexpr Extended StateOffset = {0xB504F333F9DE6484u, 0};
inline constexpr float StateScaleFloat = 997.77f;
inline constexpr float StateStretchFloat = 51.37f;

// A non-negative normal double or +0.0: exact.
constexpr Extended FromDouble(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t nonzero = 0 - static_cast<std::uint64_t>(bits != 0);
    return {(((bits & 0xFFFFFFFFFFFFFu) | (std::uint64_t{1} << 52)) << 11) & nonzero,
        static_cast<std::int32_t>(bits >> 52) - 1023};
}

// A positive normal float: exact.
constexpr Extended FromFloat(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {
        static_cast<std::uint64_t>((bits & 0x7FFFFFu) | 0x800000u) << 40, static_cast<std::int32_t>(bits >> 23) - 127};
}

inline constexpr Extended StateScale = FromFloat(StateScaleFloat);
inline constexpr Extended StateStretch = FromFloat(StateStretchFloat);

constexpr Extended FromInteger(std::uint64_t value)
{
    if (value == 0)
        return {0, 0};
    const int zeros = std::countl_zero(value);
    return {value << zeros, 63 - zeros};
}

// Rounds x * 2^(exponent - 127), whose top bit (bit 127 of x) is set, to a
// 64-bit significand, to nearest with ties to even.
template <typename Wide>
constexpr Extended RoundToExtended(Wide x, std::int32_t exponent)
{
    const std::uint64_t high = x.High(), low = x.Low();
    // Up when the rest is above half, or half and the kept bits odd.
    const std::uint64_t up = (low >> 63) & (static_cast<std::uint64_t>(low << 1 != 0) | (high & 1));
    const std::uint64_t rounded = high + up;
    // Only all ones plus one wraps round: then the value is the next power
    // of two.
    const std::uint64_t wrapped = static_cast<std::uint64_t>(rounded < up);
    return {rounded | (wrapped << 63), exponent + static_cast<std::int32_t>(wrapped)};
}

template <typename Wide>
constexpr Extended Multiply(Extended a, Extended b)
{
    // The product of two significands lies in [2^126, 2^128) (or is 0): at
    // most one shift normalises it. A zero product stays zero.
    const Wide product = Wide::Product(a.significand_, b.significand_);
    const auto top = static_cast<std::int32_t>(product.High() >> 63);
    return RoundToExtended(product << (1 - top), a.exponent_ + b.exponent_ + top);
}

template <typename Wide>
constexpr Extended Add(Extended a, Extended b)
{
    if (a.significand_ == 0)
        return b;
    if (b.significand_ == 0)
        return a;
    if (a.exponent_ < b.exponent_) {
        const Extended larger = b;
        b = a;
        a = larger;
    }
    // The sum is taken with 64 bits below a's last one. What b loses below
    // those needs no sticky bit: it only loses bits when it lies below a
    // quarter of a's last bit, and then the sum neither carries nor comes
    // near a tie.
    const std::uint32_t distance = static_cast<std::uint32_t>(a.exponent_ - b.exponent_);
    const Wide big(a.significand_, 0);
    const Wide sum = big + (distance < 128 ? Wide(b.significand_, 0) >> static_cast<int>(distance) : Wide(0, 0));
    if (sum.High() >= big.High()) // no carry: big's low half is 0
        return RoundToExtended(sum, a.exponent_);
    // Carried out of 128 bits: b was shifted by less than 64, so the bit
    // shifted out here is 0.
    return RoundToExtended((sum >> 1) | Wide(TopBit, 0), a.exponent_ + 1);
}

// a - b for a >= b >= 0.
template <typename Wide>
constexpr Extended Subtract(Extended a, Extended b)
{
    if (b.significand_ == 0)
        return a;
    const Wide difference = Wide(a.significand_, 0) - ShiftRightSticky(Wide(b.significand_, 0),
                                                          static_cast<std::uint32_t>(a.exponent_ - b.exponent_));
    if (IsZero(difference))
        return {0, 0};
    // A shift of b by two or more (the only case with a sticky bit) leaves
    // the difference above 2^126, so the normalising shift is at most one
    // and the sticky bit stays far below the rounding position. It matters
    // for a power of two less just over a quarter of its last bit, which
    // without it would be a tie.
    const int zeros = CountLeadingZeros(difference);
    return RoundToExtended(difference << zeros, a.exponent_ - zeros);
}

// x rounded to an integer, ties to even; x < 2^62.
constexpr std::uint64_t RoundToInteger(Extended x)
{
    if (x.significand_ == 0 || x.exponent_ < -1)
        return 0;                              // below 1/2
    const int fractionBits = 63 - x.exponent_; // 1..64
    std::uint64_t whole = (x.significand_ >> 1) >> (fractionBits - 1);
    const std::uint64_t fraction = x.significand_ << (64 - fractionBits);
    whole +=
        static_cast<std::uint64_t>(fraction > TopBit) | (static_cast<std::uint64_t>(fraction == TopBit) & whole & 1);
    return whole;
}

// x < y for x, y >= 0.
constexpr bool Less(Extended x, Extended y)
{
    if (x.significand_ == 0 || y.significand_ == 0)
        return y.significand_ != 0 && x.significand_ == 0;
    if (x.exponent_ != y.exponent_)
        return x.exponent_ < y.exponent_;
    return x.significand_ < y.significand_;
}

// x rounded to double, to nearest with ties to even.
constexpr double ToDouble(Extended x)
{
    std::uint64_t kept = x.significand_ >> 11;
    const std::uint64_t dropped = x.significand_ & 0x7FF;
    kept += static_cast<std::uint64_t>(dropped + (kept & 1) > 0x400);
    // kept carries the leading 1 at bit 52 into the exponent field: the
    // field is written one lower, and a carry of the rounding into bit 53
    // raises it by one more, which is right, as the significand then is 0.
    const std::uint64_t bits = (static_cast<std::uint64_t>(x.exponent_ + 1022) << 52) + kept;
    return x.significand_ == 0 ? 0.0 : std::bit_cast<double>(bits);
}

// ---------------------------------------------------------------------------
// Square root.

// floor(sqrt(n)), one bit at a time: for the seed table, at compile time.
constexpr std::uint64_t FloorSqrt(std::uint64_t n)
{
    std::uint64_t root = 0;
    for (std::uint64_t bit = std::uint64_t{1} << 62; bit != 0; bit >>= 2) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

// 2^16 / sqrt(m) for the midpoint m of each of the 768 intervals
// [i / 256, (i + 1) / 256), i = 256..1023, that split [1, 4): a seed good to
// about 10 bits.
inline constexpr int SeedIndexBits = 10;
inline constexpr std::array<std::uint16_t, 768> InverseRootSeeds = [] {
    std::array<std::uint16_t, 768> seeds{};
    for (std::uint64_t i = 256; i < 1024; ++i) // sqrt(256 / (i + 1/2)) * 2^16
        seeds[i - 256] = static_cast<std::uint16_t>(FloorSqrt((std::uint64_t{1} << 41) / (2 * i + 1)));
    return seeds;
}();

// (x * y) >> 62 for a product below 2^126.
template <typename Wide>
constexpr std::uint64_t MultiplyShift62(std::uint64_t x, std::uint64_t y)
{
    const Wide product = Wide::Product(x, y);
    return (product.High() << 2) | (product.Low() >> 62);
}

// sqrt(n) rounded to the nearest integer, for 2^126 <= n < 2^128: a 64-bit
// integer with bit 63 set. The root of an integer that is not a perfect
// square is irrational, so it is never halfway between two integers: the
// result is the nearest integer and there is no tie to break.
template <typename Wide>
constexpr std::uint64_t RoundedSqrt(Wide n)
{
    // Fixed point, with x = n / 2^126 in [1, 4): xq is x * 2^62; g
    // approximates sqrt(x) * 2^62 and h approximates 2^64 / (2 sqrt(x)).
    const std::uint64_t xq = n.High();
    const std::uint64_t seed = InverseRootSeeds[(xq >> (64 - SeedIndexBits)) - 256];
    std::uint64_t g = (xq >> 16) * seed;
    std::uint64_t h = seed << 47;
    // Two coupled Newton steps: with u = 2gh, both g and h are multiplied by
    // (3 - u) / 2, so g / h stays 2x and the error of u goes from e to about
    // -3e^2/4: from 2^-9 to 2^-18 to 2^-37.
    for (int i = 0; i < 2; ++i) {
        const std::uint64_t gh = Wide::Product(g, h).High(); // u/2 * 2^62
        const std::uint64_t factor = 3 * (std::uint64_t{1} << 61) - gh;
        g = MultiplyShift62<Wide>(g, factor);
        h = MultiplyShift62<Wide>(h, factor);
    }
    // y0 is sqrt(n) within a few parts in 2^38, about 2^26. For x near 4, g
    // can reach 2^63, so y0 is capped at 2^64 - 1 (which only brings it
    // closer to the root).
    const std::uint64_t y0 = (g << 1) | (0 - (g >> 63));
    // One more Newton step in exact integers: y1 = y0 + (n - y0^2) / (2 y0),
    // the division being a product with h. The residual is below 2^92 in
    // magnitude, so after the shift by 40 it fits an int64 and still gives
    // the correction to far better than 1.
    const Wide residual = n - Wide::Product(y0, y0); // two's complement
    const auto scaled = static_cast<std::int64_t>((residual >> 40).Low());
    const std::uint64_t halfH = h >> 1; // below 2^63, as a signed factor
    // The high half of the signed product scaled * halfH, from the unsigned
    // one: subtract halfH when scaled is negative.
    const std::uint64_t high = Wide::Product(static_cast<std::uint64_t>(scaled), halfH).High() -
                               (halfH & (0 - (static_cast<std::uint64_t>(scaled) >> 63)));
    const std::int64_t delta = static_cast<std::int64_t>(high) >> 22; // residual * h / 2^127
    // With y0 = sqrt(n) (1 + e) and h = (1 + e) / (2 sqrt(n)) (g and h
    // share their error), y0 + delta = sqrt(n) (1 - 3e^2/2), less up to 1
    // as the shift by 22 rounds down; a capped y0 leaves it at most 2^-11
    // above sqrt(n). So y1 lies in [sqrt(n) - 1.001, sqrt(n) + 0.001], and
    // as sqrt(n) < 2^64 - 1/2 the sum does not wrap round.
    const std::uint64_t y1 = y0 + static_cast<std::uint64_t>(delta);
    // The nearest integer to sqrt(n) is then y1, or y1 + 1 when sqrt(n) >
    // y1 + 1/2, that is when the remainder r = n - y1^2 (exact, two's
    // complement, below 2^66 in magnitude) is above y1.
    const Wide remainder = n - Wide::Product(y1, y1);
    return y1 + (((remainder - Wide(0, y1) - Wide(0, 1)).High() >> 63) ^ 1);
}

template <typename Wide>
constexpr Extended Sqrt(Extended x)
{
    // n = significand * 2^63 for an even exponent, * 2^64 for an odd one:
    // then sqrt(x) = sqrt(n) * 2^(floor(exponent / 2) - 63), with n in
    // [2^126, 2^128) and sqrt(n) in [2^63, 2^64). Rounding sqrt(n) to an
    // integer is rounding sqrt(x) to 64 bits; as the largest n is
    // (2^64 - 1) * 2^64, whose root is below 2^64 - 1/2, it never rounds up
    // to 2^64.
    const std::uint64_t odd = static_cast<std::uint64_t>(x.exponent_) & 1;
    const Wide n(x.significand_ >> (1 - odd), (x.significand_ << 63) & (odd - 1));
    return {RoundedSqrt(n), x.exponent_ >> 1};
}

// ---------------------------------------------------------------------------
// The generator.

// t - floor(t) rounded to double, for t < 2^62. The x87 takes d = t -
// round(t), exact, and rounds d, or d + 1 (exact again) when d < 0: either
// way t - floor(t).
template <typename Wide>
constexpr double FractionalPart(Extended t)
{
    const std::uint64_t nearest = RoundToInteger(t);
    const Extended whole = FromInteger(nearest - static_cast<std::uint64_t>(Less(t, FromInteger(nearest))));
    return ToDouble(Subtract<Wide>(t, whole));
}

// The state after one step from `state`, operation by operation as the x87
// does it: for any state, in [0, 1] or folded.
template <typename Wide>
constexpr double StepByOperations(double state)
{
    Extended t = Multiply<Wide>(FromDouble(state), StateScale);
    t = Add<Wide>(t, StateOffset);
    t = Sqrt<Wide>(t);
    return FractionalPart<Wide>(Multiply<Wide>(t, StateStretch));
}

inline constexpr std::uint64_t MantissaBits = (std::uint64_t{1} << 52) - 1;

// The states in [2^-9, 2): the biased exponents 1014..1023.
inline constexpr int FastBiasedExponents[] = {1014, 1023};

// The two float constants as 24-bit integers: StateScale = ScaleDigits *
// 2^-14, StateStretch = StretchDigits * 2^-18.
static_assert(StateScale.exponent_ == 9 && StateScale.significand_ << 24 == 0);
static_assert(StateStretch.exponent_ == 5 && StateStretch.significand_ << 24 == 0);
inline constexpr std::uint64_t ScaleDigits = StateScale.significand_ >> 40;
inline constexpr std::uint64_t StretchDigits = StateStretch.significand_ >> 40;

// x rounded to a multiple of 2^k, ties to even, for 1 <= k <= 63: adding
// 2^(k-1) - 1, plus 1 when bit k is set, carries into bit k exactly when
// the bits below it are more than half, or half and bit k is set.
template <typename Wide>
constexpr Wide RoundToMultiple(Wide x, int k)
{
    const std::uint64_t increment = (std::uint64_t{1} << (k - 1)) - 1 + ((x.Low() >> k) & 1);
    const Wide sum = x + Wide(0, increment);
    return Wide(sum.High(), sum.Low() & (~std::uint64_t{0} << k));
}

// fraction / 2^64 rounded to double, ties to even.
constexpr double FractionToDouble(std::uint64_t fraction)
{
    const int zeros = std::countl_zero(fraction); // 64 for 0, which ToDouble takes as zero
    return ToDouble({fraction << (zeros & 63), -1 - zeros});
}

// The same step for a state in [2^-9, 2), whose biased exponent is
// `biased`, with every value where it is known to lie. The products are kept
// as wide integers, rounded in place to 64 significant bits; the sum and the
// fractional part are taken in fixed point, exactly.
template <typename Wide>
constexpr double StepInRange(std::uint64_t bits, int biased)
{
    const std::uint64_t digits = (bits & MantissaBits) | (std::uint64_t{1} << 52);
    // state * StateScale = p * 2^(biased - 1089), with p below 2^77 and
    // at least 2^75: rounded to 64 bits, its low 12 or 13 bits are 0.
    Wide p = Wide::Product(digits, ScaleDigits);
    p = RoundToMultiple(p, 12 + static_cast<int>(p.High() >> 12));
    // t in units of 2^-64. The product is at least 1.9, so it has no bits
    // below 2^-63, nor has sqrt 2; the sum is exact and below 2^11 * 2^64,
    // and at least 3.
    Wide t = (p >> (1025 - biased)) + Wide(StateOffset.significand_ >> 63, StateOffset.significand_ << 1);
    t = RoundToMultiple(t, 64 - std::countl_zero(t.High())); // keeps 64 bits
    // With an even shift that brings t to [2^126, 2^128), sqrt(t / 2^64) =
    // sqrt(t * 2^shift) * 2^(-32 - shift / 2); shift is 52 to 62.
    const int shift = std::countl_zero(t.High()) & ~1;
    const std::uint64_t root = RoundedSqrt(t << shift);
    // root * StateStretch = u * 2^(-50 - shift / 2), with u below 2^88 and
    // at least 2^86: rounded to 64 bits, its low 23 or 24 bits are 0.
    Wide u = Wide::Product(root, StretchDigits);
    u = RoundToMultiple(u, 23 + static_cast<int>(u.High() >> 23));
    // The 64 bits below u's binary point (all of its fraction, since the
    // bits below those are the rounded-off zeros): t - floor(t) exactly.
    return FractionToDouble((u >> (shift / 2 - 14)).Low());
}

// The state after one step from `state` (in [0, 1], or a folded state).
template <typename Wide>
constexpr double Step(double state)
{
    static_assert(StateOffset.exponent_ == 0);
    const auto bits = std::bit_cast<std::uint64_t>(state);
    const auto biased = static_cast<int>(bits >> 52);
    // Almost every state is in the range; the others (0, states below
    // 2^-9, about one step in 500, and folded states from 2 on) take the
    // general way.
    if (static_cast<unsigned>(biased - FastBiasedExponents[0]) <=
        static_cast<unsigned>(FastBiasedExponents[1] - FastBiasedExponents[0]))
        return StepInRange<Wide>(bits, biased);
    return StepByOperations<Wide>(state);
}

// 256 * state - 1/2 rounded to an integer, ties to even; state in [0, 1].
// From 256 * state >= 1 on, the x87 computes the difference exactly, and
// its rounding is floor(256 * state), less 1 when 256 * state is an odd
// integer (a tie). Below that, the difference lies in [-1/2, 1/2) (at most
// rounded to -1/2 on the x87) and becomes 0.
constexpr std::int32_t KeyByteOf(double state)
{
    const auto bits = std::bit_cast<std::uint64_t>(state);
    const auto biased = static_cast<int>(bits >> 52);
    if (biased < 1015) // state below 2^-8
        return 0;
    const std::uint64_t digits = (bits & MantissaBits) | (std::uint64_t{1} << 52);
    // 256 * state = digits * 2^(biased - 1067), the shift 1067 - biased
    // being 44 to 52.
    const std::uint64_t whole = digits >> (1067 - biased);
    const auto exact = static_cast<std::uint64_t>((digits << (biased - 1003)) == 0);
    return static_cast<std::int32_t>(whole - (whole & exact));
}

template <typename Wide>
constexpr double FoldPassword(std::string_view password)
{
    double state = 0.0;
    for (char c : password) {
        const Extended product = Multiply<Wide>(FromDouble(state), FoldFactor);
        state = ToDouble(Add<Wide>(product, FromInteger(static_cast<unsigned char>(c))));
    }
    return state;
}

template <typename Wide>
inline void XorKeyStream(double& state, unsigned char* data, std::size_t size)
{
    double s = state;
    for (std::size_t i = 0; i < size; ++i) {
        s = Step<Wide>(s);
        data[i] ^= static_cast<unsigned char>(KeyByteOf(s));
    }
    state = s;
}

} // namespace portable_detail

// The generator's state after folding `password` (bytes taken as 0..255),
// as FoldPassword leaves it in KeyState.
inline double PortableFoldPassword(std::string_view password)
{
    return portable_detail::FoldPassword<portable_detail::U128>(password);
}

// The state after one step from `state`.
inline double PortableStep(double state)
{
    return portable_detail::Step<portable_detail::U128>(state);
}

// The key byte of a state, as KeyByteOf: 0..256 for a state in [0, 1].
inline std::int32_t PortableKeyByteOf(double state)
{
    return portable_detail::KeyByteOf(state);
}

// Advances `state` by `size` steps, XORing the low byte of each step's key
// byte into data, as XorKeyStream does with KeyState.
inline void PortableXorKeyStream(double& state, unsigned char* data, std::size_t size)
{
    portable_detail::XorKeyStream<portable_detail::U128>(state, data, size);
}

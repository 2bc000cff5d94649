// The integer keystream (keystream_portable.h) against the x87 one: each
// operation against long double arithmetic, the step and the whole stream
// against keystream.h, with 128-bit integers of the compiler and with two
// 64-bit halves. Built with KEYSTREAM_PORTABLE_LONG_RUN, only the long runs
// are compiled, 10^8 steps from each password.
// Off x86 there is no x87 (and long double has another format): only the
// checks that need neither are compiled there, the recorded vectors among them.
#include "keystream_portable.h"

#include "keystream.h"
#include "keystream_vectors.h"
#include "shared_state.h"

#include "test_files.h"
#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#ifndef KEYSTREAM_PORTABLE_LONG_RUN
#ifdef KEYSTREAM_ORACLE
#include "keystream_oracle.h"
#endif

#include <cstdio>
#endif

namespace {

using portable_detail::Extended;
using portable_detail::TopBit;

#ifdef __SIZEOF_INT128__
using WideTypes = ::testing::Types<portable_detail::U128Pair, portable_detail::U128Native>;
#else
using WideTypes = ::testing::Types<portable_detail::U128Pair>;
#endif

struct WideName {
    template <typename Wide>
    static std::string GetName(int)
    {
        return std::is_same_v<Wide, portable_detail::U128Pair> ? "Halves" : "Int128";
    }
};

std::uint64_t Bits(double d)
{
    return std::bit_cast<std::uint64_t>(d);
}

const std::vector<std::string> RunPasswords = {
    "",
    "\xFF",
    "password",
    CyrillicPassword,
    std::string(MaxPasswordLength, '\xFF'),
    Repeat("Zx9\xFF\x01\xE9", MaxPasswordLength),
};

#ifdef KEYSTREAM_PORTABLE_LONG_RUN
constexpr std::uint64_t RunSteps = 100'000'000;
#else
constexpr std::uint64_t RunSteps = 1'000'000;
#endif

#if ULMAVEX_X87_STEP
// The state after folding `password` on the x87, as the program folded it
// before the fold moved to integers.
double X87FoldPassword(std::string_view password)
{
    double state = 0.0;
    for (char c : password) {
        long double product = static_cast<long double>(state) * FoldFactor;
        long double sum = product + static_cast<long double>(static_cast<unsigned char>(c));
        state = static_cast<double>(sum);
    }
    return state;
}

template <typename Wide>
class PortableRun : public ::testing::Test {
};
TYPED_TEST_SUITE(PortableRun, WideTypes, WideName);

// Step by step from each folded password: the stored state and the key byte.
TYPED_TEST(PortableRun, FollowsTheX87StepByStep)
{
    for (const auto& password : RunPasswords) {
        SCOPED_TRACE(std::to_string(password.size()) + "-byte password " + password.substr(0, 8));
        double x87 = X87FoldPassword(password);
        double portable = portable_detail::FoldPassword<TypeParam>(password);
        ASSERT_EQ(Bits(portable), Bits(x87));
        for (std::uint64_t i = 0; i < RunSteps; ++i) {
            x87 = keystream_detail::Step(x87);
            portable = portable_detail::Step<TypeParam>(portable);
            if (Bits(portable) != Bits(x87) || PortableKeyByteOf(portable) != keystream_detail::X87KeyByteOf(x87))
                FAIL() << "step " << i << ": " << std::hexfloat << portable << " instead of " << x87;
        }
    }
}
#endif

#ifndef KEYSTREAM_PORTABLE_LONG_RUN

// ---------------------------------------------------------------------------
// Values and operands.

long double Value(Extended x)
{
    return x.significand_ == 0 ? 0.0L : std::ldexp(static_cast<long double>(x.significand_), x.exponent_ - 63);
}

std::string Describe(Extended x)
{
    char text[48];
    std::snprintf(
        text, sizeof text, "%016llx * 2^(%d - 63)", static_cast<unsigned long long>(x.significand_), x.exponent_);
    return text;
}

// The exact long double `expected`, normalised (or zero).
::testing::AssertionResult Equals(Extended actual, long double expected)
{
    int exponent = 0;
    const long double fraction = std::frexp(expected, &exponent);
    const Extended wanted =
        expected == 0 ? Extended{0, 0} : Extended{static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 1};
    if (actual.significand_ == wanted.significand_ &&
        (wanted.significand_ == 0 || actual.exponent_ == wanted.exponent_))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Describe(actual) << " instead of " << Describe(wanted);
}

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t Next() { return engine_(); }
    int Between(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(engine_); }
    // A significand with random bits, at an exponent in [lowest, highest].
    Extended Operand(int lowest, int highest) { return {Next() | TopBit, Between(lowest, highest)}; }
    // A double with random mantissa bits in [2^lowest, 2^(highest + 1)).
    double Double(int lowest, int highest)
    {
        return std::bit_cast<double>(
            (static_cast<std::uint64_t>(Between(lowest, highest) + 1023) << 52) | (Next() >> 12));
    }

private:
    std::mt19937_64 engine_;
};

struct Pair {
    Extended a, b;
};

// A named list of operand pairs; `ties` is set when some of them are exact
// halfway cases, which the test makes sure of.
struct OperandRow {
    std::string name;
    std::vector<Pair> pairs;
    bool ties = false;
};

constexpr int Many = 100000;

template <typename Make>
std::vector<Pair> Generate(int count, Make make)
{
    std::vector<Pair> pairs;
    for (int i = 0; i < count; ++i)
        pairs.push_back(make());
    return pairs;
}

// Operands for the arithmetic, checked against the x87's long double.
#if ULMAVEX_X87_STEP
// Significands at the edges: powers of two, all ones, and the constants.
const std::uint64_t EdgeSignificands[] = {
    TopBit,
    TopBit + 1,
    ~std::uint64_t{0},
    ~std::uint64_t{0} - 1,
    3 * (TopBit >> 1),
    0xB504F333F9DE6484u,
    0xB17217F7D1CF79ACu,
    portable_detail::StateScale.significand_,
    portable_detail::StateStretch.significand_,
};

// m with m * factor = 2^(k-1) mod 2^k: the product's k low bits are exactly
// half. factor is odd times 2^z with z < k; the other bits of m come from
// `high`.
std::uint64_t HalfwayMultiplier(std::uint64_t high, std::uint64_t factor, int k)
{
    const int zeros = std::countr_zero(factor);
    const std::uint64_t odd = factor >> zeros;
    std::uint64_t inverse = odd; // Newton's iteration for 1 / odd mod 2^64
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - odd * inverse;
    const int bits = k - zeros;
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    return (high & ~mask) | (((std::uint64_t{1} << (bits - 1)) * inverse) & mask);
}

// Whether a * b lies exactly halfway between two 64-bit significands.
bool ProductIsHalfway(Extended a, Extended b)
{
    const auto product = portable_detail::U128Pair::Product(a.significand_, b.significand_);
    const std::uint64_t rest = product.High() >> 63 ? product.Low() : product.Low() << 1;
    return rest == TopBit;
}

// Whether a + b lies exactly halfway between two long doubles: Knuth's
// two-sum gives the rounding error exactly.
bool SumIsHalfway(long double a, long double b)
{
    const long double sum = a + b, bPart = sum - a;
    const long double error = (a - (sum - bPart)) + (b - bPart);
    return sum != 0 && std::fabs(error) == std::ldexp(1.0L, std::ilogb(sum) - 64);
}

// A pair whose product is halfway for one of the `ks` numbers of bits
// rounded off (the one that applies), if any.
Pair HalfwayProduct(std::uint64_t high, int exponent, Extended factor, std::initializer_list<int> ks, int shift)
{
    Pair pair{};
    for (int k : ks) {
        pair = {{HalfwayMultiplier(high, factor.significand_ >> 40, k) << shift, exponent}, factor};
        if (ProductIsHalfway(pair.a, pair.b))
            break;
    }
    return pair;
}

std::vector<OperandRow> MultiplyRows()
{
    Random random(1);
    const Extended scale = portable_detail::StateScale, stretch = portable_detail::StateStretch;
    std::vector<OperandRow> rows;
    rows.push_back({"states and folded states times StateScale", Generate(Many, [&] {
                        return Pair{portable_detail::FromDouble(random.Double(-70, 9)), scale};
                    })});
    // 53-bit state significands times a 24-bit digit string: ties in the 12
    // or 13 bits rounded off.
    rows.push_back({"states times StateScale, halfway",
        Generate(Many / 10,
            [&] {
                return HalfwayProduct(
                    (random.Next() >> 11) | std::uint64_t{1} << 52, random.Between(-12, 9), scale, {12, 13}, 11);
            }),
        true});
    rows.push_back({"roots times StateStretch", Generate(Many, [&] { return Pair{random.Operand(0, 10), stretch}; })});
    rows.push_back({"roots times StateStretch, halfway",
        Generate(Many / 10,
            [&] {
                return HalfwayProduct(random.Next() | TopBit, random.Between(0, 10), stretch, {23, 24}, 0);
            }),
        true});
    rows.push_back({"folded states times ln 2", Generate(Many, [&] {
                        return Pair{portable_detail::FromDouble(random.Double(-140, 9)), portable_detail::FoldFactor};
                    })});
    rows.push_back({"any two", Generate(Many, [&] { return Pair{random.Operand(-40, 40), random.Operand(-40, 40)}; })});
    // Odd numbers of p and 65 - p bits whose product has 65 bits: its
    // lowest bit, rounded off, is exactly half.
    rows.push_back({"odd factors of 65 bits together, halfway",
        Generate(Many / 10,
            [&] {
                for (;;) {
                    const int p = random.Between(2, 63);
                    const std::uint64_t a = (random.Next() >> (64 - p)) | (std::uint64_t{1} << (p - 1)) | 1;
                    const std::uint64_t b =
                        (random.Next() >> (p - 1)) | (std::uint64_t{1} << (64 - p)) | 1; // 65 - p bits
                    const Extended x{a << (64 - p), random.Between(-5, 5)};
                    const Extended y{b << (p - 1), random.Between(-5, 5)};
                    if (portable_detail::U128Pair::Product(a, b).High() == 1)
                        return Pair{x, y};
                }
            }),
        true});
    // (2^63 + x)(2^64 - 2x) = 2^127 - 2x^2, which rounds up to 2^127.
    std::vector<Pair> carries;
    for (std::uint64_t x :
        {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{1000}, std::uint64_t{1} << 30})
        carries.push_back({{TopBit + x, 2}, {0 - 2 * x, -3}});
    rows.push_back({"rounding up to a power of two", carries});
    std::vector<Pair> edges;
    for (std::uint64_t a : EdgeSignificands)
        for (std::uint64_t b : EdgeSignificands)
            edges.push_back({{a, 1}, {b, -2}});
    rows.push_back({"edge significands", edges});
    rows.push_back({"zero", {{{0, 0}, scale}, {scale, {0, -1023}}, {{0, -1023}, portable_detail::FoldFactor}}});
    return rows;
}

// Half, a quarter, three quarters and just over half of a's last bit: the
// cases where rounding to nearest-even decides.
OperandRow FractionsOfTheLastBit(Random& random)
{
    return {"fractions of the last bit",
        Generate(Many / 10,
            [&] {
                const Extended a = random.Operand(-10, 10);
                const Extended fractions[] = {{TopBit, a.exponent_ - 64}, {TopBit, a.exponent_ - 65},
                    {3 * (TopBit >> 1), a.exponent_ - 64}, {TopBit | 1, a.exponent_ - 64}};
                return Pair{a, fractions[random.Between(0, 3)]};
            }),
        true};
}

std::vector<OperandRow> AddRows()
{
    Random random(2);
    const Extended offset = portable_detail::StateOffset;
    std::vector<OperandRow> rows;
    rows.push_back({"products plus sqrt 2", Generate(Many, [&] { return Pair{random.Operand(-140, 19), offset}; })});
    // sqrt 2's lowest three bits are 100: added to a product in [8, 12),
    // whose sum keeps bits down to 2^-60, they are exactly half.
    static_assert((portable_detail::StateOffset.significand_ & 7) == 4);
    rows.push_back({"products in [8, 12) plus sqrt 2, halfway",
        Generate(Many / 10,
            [&] {
                return Pair{{(random.Next() >> 2) | TopBit, 3}, offset};
            }),
        true});
    rows.push_back({"folded state times ln 2 plus a byte", Generate(Many, [&] {
                        return Pair{random.Operand(-140, 9),
                            portable_detail::FromInteger(static_cast<std::uint64_t>(random.Between(0, 255)))};
                    })});
    rows.push_back({"any two, up to 140 binades apart", Generate(Many, [&] {
                        const Extended a = random.Operand(-20, 20);
                        return Pair{a, random.Operand(a.exponent_ - 140, a.exponent_ + 3)};
                    })});
    rows.push_back(FractionsOfTheLastBit(random));
    // Sums that carry into the next binade.
    rows.push_back({"carrying sums", Generate(Many / 10, [&] {
                        const int exponent = random.Between(-10, 10);
                        return Pair{{random.Next() | 3 * (TopBit >> 1), exponent},
                            {random.Next() | 3 * (TopBit >> 1), exponent - random.Between(0, 1)}};
                    })});
    rows.push_back({"all ones plus half its last bit: a power of two",
        {{{~std::uint64_t{0}, 4}, {TopBit, 4 - 64}}, {{~std::uint64_t{0}, 4}, {~std::uint64_t{0}, 4}}}});
    rows.push_back({"zero", {{{0, 0}, offset}, {offset, {0, -1023}}, {{0, 0}, {0, -1023}}}});
    return rows;
}

std::vector<OperandRow> SubtractRows()
{
    Random random(3);
    std::vector<OperandRow> rows;
    rows.push_back({"any two, up to 140 binades apart", Generate(Many, [&] {
                        const Extended a = random.Operand(-20, 20);
                        Extended b = random.Operand(a.exponent_ - 140, a.exponent_);
                        if (b.exponent_ == a.exponent_ && b.significand_ > a.significand_)
                            b.significand_ = a.significand_;
                        return Pair{a, b};
                    })});
    rows.push_back({"a value less its integer part", Generate(Many, [&] {
                        const Extended t = random.Operand(-2, 16);
                        return Pair{t, portable_detail::FromInteger(static_cast<std::uint64_t>(std::floor(Value(t))))};
                    })});
    rows.push_back(FractionsOfTheLastBit(random));
    rows.push_back({"close values, down to equal", Generate(Many / 10, [&] {
                        const Extended a = random.Operand(-10, 10);
                        const std::uint64_t gap = random.Next() >> random.Between(1, 63);
                        return Pair{a, {std::max(a.significand_ - gap, TopBit), a.exponent_}};
                    })});
    rows.push_back({"powers of two less a little", Generate(Many / 10, [&] {
                        return Pair{{TopBit, 5}, random.Operand(-70, 4)};
                    })});
    // Just below the midpoint between 2^e and its lower neighbour: the
    // lowest bit of b, shifted out, decides.
    rows.push_back({"powers of two less just over a quarter of their last bit", Generate(10, [&] {
                        const int exponent = random.Between(-10, 10);
                        return Pair{{TopBit, exponent}, {TopBit | 1, exponent - 65}};
                    })});
    rows.push_back({"less zero", {{portable_detail::StateOffset, {0, -1023}}}});
    return rows;
}

// One operation against its long double reference on every row; in a row
// meant to have ties, at least a fifth of the pairs must be halfway cases.
template <typename Operation, typename Reference, typename Halfway>
void ExpectRows(const std::vector<OperandRow>& rows, Operation operation, Reference reference, Halfway halfway)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.pairs.empty());
        std::size_t ties = 0;
        for (const auto& [a, b] : row.pairs) {
            ASSERT_TRUE(Equals(operation(a, b), reference(Value(a), Value(b)))) << Describe(a) << ", " << Describe(b);
            ties += halfway(a, b) ? 1 : 0;
        }
        if (row.ties) {
            EXPECT_GE(ties * 5, row.pairs.size());
        }
    }
}

template <typename Wide>
class PortableArithmetic : public ::testing::Test {
};
TYPED_TEST_SUITE(PortableArithmetic, WideTypes, WideName);

TYPED_TEST(PortableArithmetic, MultiplyRoundsAsTheX87)
{
    ExpectRows(
        MultiplyRows(), portable_detail::Multiply<TypeParam>, [](long double a, long double b) { return a * b; },
        ProductIsHalfway);
}

TYPED_TEST(PortableArithmetic, AddRoundsAsTheX87)
{
    ExpectRows(
        AddRows(), portable_detail::Add<TypeParam>, [](long double a, long double b) { return a + b; },
        [](Extended a, Extended b) { return SumIsHalfway(Value(a), Value(b)); });
}

TYPED_TEST(PortableArithmetic, SubtractRoundsAsTheX87)
{
    ExpectRows(
        SubtractRows(), portable_detail::Subtract<TypeParam>, [](long double a, long double b) { return a - b; },
        [](Extended a, Extended b) { return SumIsHalfway(Value(a), -Value(b)); });
}

TYPED_TEST(PortableArithmetic, SquareRootRoundsAsTheX87)
{
    Random random(4);
    std::vector<Extended> values;
    for (int i = 0; i < Many; ++i) {
        values.push_back(random.Operand(0, 19)); // t of a step: sqrt 2 to 830000
        values.push_back(random.Operand(-20, 20));
        // Perfect squares of 32-bit k, and their neighbours.
        const std::uint64_t k = (random.Next() >> 32) | (std::uint64_t{1} << 31);
        const std::uint64_t square = k * k;
        const int shift = std::countl_zero(square);
        for (std::uint64_t s : {square - 1, square, square + 1})
            if (std::countl_zero(s) == shift)
                values.push_back({s << shift, random.Between(-4, 4) * 2 + 1});
    }
    // Both ends of every interval of the seed table; with an even exponent
    // the root sees the significand halved.
    for (std::uint64_t i = 257; i < 1024; ++i) {
        const bool odd = i >= 512;
        for (std::uint64_t s : {(i << 54) - 1, i << 54, (i << 54) + 1})
            values.push_back({odd ? s : s << 1, odd ? 1 : 2});
    }
    for (std::uint64_t s : {TopBit, ~std::uint64_t{0}})
        for (int exponent = -3; exponent <= 3; ++exponent)
            values.push_back({s, exponent});
    // The smallest and largest t: state 0 and the largest folded state.
    values.push_back(portable_detail::StateOffset);
    values.push_back(portable_detail::Add<TypeParam>(
        portable_detail::Multiply<TypeParam>(portable_detail::FromDouble(832.0), portable_detail::StateScale),
        portable_detail::StateOffset));
    for (const Extended x : values)
        ASSERT_TRUE(Equals(portable_detail::Sqrt<TypeParam>(x), __builtin_sqrtl(Value(x)))) << Describe(x);
}

TYPED_TEST(PortableArithmetic, FractionalPartIsTheX87s)
{
    Random random(5);
    std::vector<Extended> values;
    for (int i = 0; i < Many; ++i) {
        values.push_back(random.Operand(5, 15)); // t from 61 to 47000
        const std::uint64_t whole = static_cast<std::uint64_t>(random.Between(61, 47000));
        const Extended w = portable_detail::FromInteger(whole);
        const Extended ulp{TopBit, w.exponent_ - 63};
        for (const Extended x : {w, Extended{TopBit, -1}, ulp})
            values.push_back(portable_detail::Add<TypeParam>(w, x)); // k, k + 1/2, k + ulp
        values.push_back(portable_detail::Subtract<TypeParam>(w, Extended{TopBit, w.exponent_ - 64})); // k - ulp
    }
    for (const Extended t : values)
        ASSERT_EQ(Bits(portable_detail::FractionalPart<TypeParam>(t)), Bits(keystream_detail::FractionalPart(Value(t))))
            << Describe(t);
}
#endif

// ---------------------------------------------------------------------------
// The operations that need no wide integers.

TEST(PortableOperations, ConstantsAreTheLongDoubleOnes)
{
    // long double is the x87's extended format only where there is an x87.
#if ULMAVEX_X87_STEP
    EXPECT_TRUE(Equals(portable_detail::FoldFactor, FoldFactor));
    EXPECT_TRUE(Equals(portable_detail::StateOffset, StateOffset));
#endif
    EXPECT_TRUE(Equals(portable_detail::StateScale, static_cast<long double>(StateScale)));
    EXPECT_TRUE(Equals(portable_detail::StateStretch, static_cast<long double>(StateStretch)));
    EXPECT_EQ(portable_detail::StateScaleFloat, StateScale);
    EXPECT_EQ(portable_detail::StateStretchFloat, StateStretch);
    EXPECT_EQ(std::ldexp(static_cast<double>(portable_detail::ScaleDigits), -14), StateScale);
    EXPECT_EQ(std::ldexp(static_cast<double>(portable_detail::StretchDigits), -18), StateStretch);
}

TEST(PortableOperations, ConversionsAreExact)
{
    Random random(6);
    for (int i = 0; i < Many; ++i) {
        const double d = random.Double(-1022, 1023);
        ASSERT_TRUE(Equals(portable_detail::FromDouble(d), d)) << std::hexfloat << d;
        const std::uint64_t n = random.Next() >> random.Between(0, 63);
        ASSERT_TRUE(Equals(portable_detail::FromInteger(n), static_cast<long double>(n))) << n;
    }
    EXPECT_TRUE(Equals(portable_detail::FromDouble(0.0), 0.0L));
    EXPECT_TRUE(Equals(portable_detail::FromInteger(0), 0.0L));
    for (float f : {StateScale, StateStretch, 1.0f, 0x1.fffffep-100f, 0x1p100f})
        EXPECT_TRUE(Equals(portable_detail::FromFloat(f), f)) << f;
}

TEST(PortableOperations, RoundingToDoubleIsTheX87s)
{
    Random random(7);
    std::vector<Extended> values;
    for (int i = 0; i < Many; ++i) {
        values.push_back(random.Operand(-70, 20));
        // The 11 bits rounded off exactly half, after an even or odd last bit.
        values.push_back({((random.Next() | TopBit) & ~std::uint64_t{0x7FF}) | 0x400, random.Between(-70, 20)});
        values.push_back({((random.Next() | TopBit) & ~std::uint64_t{0x7FF}) | 0x3FF, random.Between(-70, 20)});
    }
    for (std::uint64_t s : {~std::uint64_t{0}, ~std::uint64_t{0x3FF}, TopBit | 0x400, TopBit | 0xC00, std::uint64_t{0}})
        values.push_back({s, 3});
    for (const Extended x : values)
        ASSERT_EQ(Bits(portable_detail::ToDouble(x)), Bits(static_cast<double>(Value(x)))) << Describe(x);
}

#if ULMAVEX_X87_STEP
TEST(PortableOperations, RoundingToIntegerIsTheX87s)
{
    Random random(8);
    std::vector<Extended> values;
    for (int i = 0; i < Many; ++i) {
        values.push_back(random.Operand(-70, 61));
        const Extended whole = portable_detail::FromInteger(random.Next() >> random.Between(3, 63));
        values.push_back(portable_detail::Add<portable_detail::U128Pair>(whole, {TopBit, -1})); // k + 1/2
    }
    for (const Extended x : {Extended{0, 0}, Extended{TopBit, -1}, Extended{~std::uint64_t{0}, -2},
             Extended{TopBit | (TopBit >> 1), 0}, Extended{TopBit | (TopBit >> 2), 1}})
        values.push_back(x); // 0, 1/2, just below 1/2, 3/2, 5/2
    for (const Extended x : values)
        ASSERT_EQ(static_cast<long double>(portable_detail::RoundToInteger(x)), keystream_detail::RoundToEven(Value(x)))
            << Describe(x);
}

TEST(PortableOperations, KeyByteIsTheX87s)
{
    Random random(9);
    std::vector<double> states = {0.0, 0x1p-1022, 0x1p-60, 0x1p-8, 1.0};
    for (int k = 0; k <= 256; ++k) {
        const double exact = k / 256.0;
        states.insert(states.end(), {exact, std::nextafter(exact, 0.0), std::nextafter(exact, 2.0)});
    }
    for (int i = 0; i < Many; ++i)
        states.push_back(random.Double(-70, -1));
    for (double s : states)
        ASSERT_EQ(PortableKeyByteOf(s), keystream_detail::X87KeyByteOf(s)) << std::hexfloat << s;
}
#endif

#ifdef __SIZEOF_INT128__
TEST(PortableOperations, HalvesComputeAsTheCompilersInt128)
{
    using portable_detail::U128Native;
    using portable_detail::U128Pair;
    const auto same = [](U128Pair pair, U128Native native) {
        return pair.High() == native.High() && pair.Low() == native.Low();
    };
    Random random(10);
    for (int i = 0; i < Many; ++i) {
        const std::uint64_t w = random.Next(), x = random.Next() >> random.Between(0, 63);
        const std::uint64_t y = random.Next(), z = random.Next() >> random.Between(0, 63);
        const U128Pair a(w, x), b(y, z);
        const U128Native c(w, x), d(y, z);
        ASSERT_TRUE(same(U128Pair::Product(w, z), U128Native::Product(w, z)));
        ASSERT_TRUE(same(a + b, c + d));
        ASSERT_TRUE(same(a - b, c - d));
        ASSERT_TRUE(same(a | b, c | d));
        const int n = random.Between(0, 127);
        ASSERT_TRUE(same(a << n, c << n)) << n;
        ASSERT_TRUE(same(a >> n, c >> n)) << n;
        ASSERT_EQ(a == b, c == d);
        ASSERT_TRUE(a == U128Pair(w, x));
    }
    for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, ~std::uint64_t{0}})
        ASSERT_TRUE(same(U128Pair::Product(v, ~std::uint64_t{0}), U128Native::Product(v, ~std::uint64_t{0})));
}
#endif

// ---------------------------------------------------------------------------
// The generator.

template <typename Wide>
class PortableGenerator : public ::testing::Test {
};
TYPED_TEST_SUITE(PortableGenerator, WideTypes, WideName);

// The integer step and fold against the x87's own.
#if ULMAVEX_X87_STEP
TYPED_TEST(PortableGenerator, StepIsTheX87sForEveryKindOfState)
{
    Random random(11);
    std::vector<double> states = {
        0.0, 1.0, 0x1p-9, std::nextafter(0x1p-9, 0.0), std::nextafter(2.0, 0.0), 2.0, 0x1p-1022, 831.9};
    for (int i = 0; i < Many; ++i)
        states.push_back(random.Double(-10, -1)); // most states
    for (int i = 0; i < Many / 10; ++i) {
        states.push_back(random.Double(-1022, -10));    // tiny ones, tinier after a fold
        states.push_back(random.Double(0, 9) * 0.8125); // folded states up to 832
    }
    for (double s : states) {
        const std::uint64_t x87 = Bits(keystream_detail::Step(s));
        ASSERT_EQ(Bits(portable_detail::Step<TypeParam>(s)), x87) << std::hexfloat << s;
        ASSERT_EQ(Bits(portable_detail::StepByOperations<TypeParam>(s)), x87) << std::hexfloat << s;
    }
}

TYPED_TEST(PortableGenerator, FoldIsTheX87sAndTheOracles)
{
    Random random(12);
    std::vector<std::string> passwords = RunPasswords;
    passwords.push_back(std::string("\x01") + std::string(255, '\0')); // a state of ln 2^255
    passwords.push_back(std::string(300, '\0'));
    for (int i = 0; i < 2000; ++i) {
        std::string p(static_cast<std::size_t>(random.Between(0, 300)), '\0');
        for (char& c : p)
            c = static_cast<char>(random.Between(0, 255));
        passwords.push_back(p);
    }
    for (const auto& p : passwords) {
        const double portable = portable_detail::FoldPassword<TypeParam>(p);
        ASSERT_EQ(Bits(portable), Bits(X87FoldPassword(p)))
            << p.size() << "-byte password " << p.substr(0, 8);
#ifdef KEYSTREAM_ORACLE
        ASSERT_EQ(Bits(portable), Bits(OracleFold(p)));
#endif
    }
}
#endif

#ifdef KEYSTREAM_ORACLE
TEST(PortableGenerator, FollowsTheOracle)
{
    for (const auto& password : RunPasswords) {
        SCOPED_TRACE(std::to_string(password.size()) + "-byte password " + password.substr(0, 8));
        double oracle = OracleFold(password);
        double portable = PortableFoldPassword(password);
        for (int i = 0; i < 20000; ++i) {
            const std::int32_t expected = OracleStep(oracle);
            portable = PortableStep(portable);
            ASSERT_EQ(Bits(portable), Bits(oracle)) << "step " << i;
            ASSERT_EQ(PortableKeyByteOf(portable), expected) << "step " << i;
        }
    }
}
#endif

#if ULMAVEX_X87_STEP
TYPED_TEST(PortableGenerator, XorsTheX87Stream)
{
    Random random(13);
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, static_cast<std::size_t>(BlockSize)}) {
        std::vector<unsigned char> x87(size);
        for (auto& byte : x87)
            byte = static_cast<unsigned char>(random.Next());
        auto portable = x87;
        KeyState = X87FoldPassword("xor");
        double state = portable_detail::FoldPassword<TypeParam>("xor");
        keystream_detail::X87XorKeyStream(KeyState, x87.data(), x87.size());
        portable_detail::XorKeyStream<TypeParam>(state, portable.data(), portable.size());
        EXPECT_EQ(portable, x87) << size;
        EXPECT_EQ(Bits(state), Bits(KeyState)) << size;
    }
}
#endif

TEST(PortableGenerator, PublicXorIsTheDefaultPath)
{
    std::vector<unsigned char> data(5000, 0x5A);
    auto expected = data;
    double state = PortableFoldPassword("xor"), expectedState = state;
    PortableXorKeyStream(state, data.data(), data.size());
    for (auto& byte : expected) {
        expectedState = PortableStep(expectedState);
        byte ^= static_cast<unsigned char>(PortableKeyByteOf(expectedState));
    }
    EXPECT_EQ(data, expected);
    EXPECT_EQ(Bits(state), Bits(expectedState));
}

TYPED_TEST(PortableGenerator, GivesTheRecordedVectors)
{
    const auto recorded = RecordedVectors();
    for (const VectorLine& r : recorded) {
        SCOPED_TRACE(r.first);
        double s = portable_detail::FoldPassword<TypeParam>(r.password);
        EXPECT_EQ(Bits(s), r.state);
        std::string bytes;
        for (int i = 0; i < 100016; ++i) {
            s = portable_detail::Step<TypeParam>(s);
            if (i < 32 || i >= 100000)
                bytes += static_cast<char>(portable_detail::KeyByteOf(s));
        }
        EXPECT_EQ(bytes, FromHex(r.first + r.later));
    }
    EXPECT_GT(recorded.size(), 0u) << KEYSTREAM_VECTORS;
}

#endif

} // namespace

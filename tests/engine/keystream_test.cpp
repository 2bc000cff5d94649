/*
 * Checks a password-seeded keystream against recorded vectors, fixed rules and, where
 * KEYSTREAM_ORACLE is defined, an independent oracle. FoldPassword turns a password into the
 * global KeyState, and NextKeyByte advances that state and derives a result from it, so a test
 * folds or sets the state before it draws. The helpers Draw, ToHex and Generate put the stream
 * into the form of the recorded lines. Where ULMAVEX_X87_STEP is set, further tests change the x87
 * control word and watch PortableStepInUse, a second global that outlives a test unless it is put
 * back.
 */
#include "keystream.h"
#include "keystream_check.h"
#include "keystream_cycle.h"
#include "keystream_vectors.h"
#ifdef KEYSTREAM_ORACLE
#include "keystream_oracle.h"
#endif
#if ULMAVEX_X87_STEP
#include "x87_control.h"
#endif
#include "shared_state.h"
#include "test_files.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes the high nibble first and in lower case, so 0xAF gives "af". The results are compared as
// plain text, so the recorded hex has to use the same case.
std::string ToHex(const std::vector<int>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (int b : bytes) {
        hex += digits[(b >> 4) & 0xF];
        hex += digits[b & 0xF];
    }
    return hex;
}

std::vector<int> Draw(std::size_t count)
{
    std::vector<int> bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(NextKeyByte() & 0xFF);
    return bytes;
}

#ifdef KEYSTREAM_ORACLE
struct OracleCase {
    const char* name;
    std::string password;
};
#endif

#ifdef KEYSTREAM_ORACLE
const std::vector<OracleCase> OracleCases = {
    {"empty", ""},
    {"one byte 0xFF", "\xFF"},
    {"windows-1251 Cyrillic", CyrillicPassword},
    {"longest, all 0xFF", std::string(MaxPasswordLength, '\xFF')},
    {"longest, mixed", Repeat("Zx9\xFF\x01\xE9", MaxPasswordLength)},
};

// Compares the unmasked results, so 256 and 0 count as different. States are compared as bits,
// which also tells 0.0 from -0.0. The ASSERTs stop at the first divergence, since later steps
// would start from different states.
TEST(Keystream, MatchesAnIndependentExtendedPrecisionOracle)
{
    for (const auto& c : OracleCases) {
        SCOPED_TRACE(c.name);
        FoldPassword(c.password);
        double oracle = OracleFold(c.password);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(KeyState), std::bit_cast<std::uint64_t>(oracle));
        for (int i = 0; i < 20000; ++i) {
            std::int32_t expected = OracleStep(oracle);
            std::int32_t actual = NextKeyByte();
            ASSERT_EQ(actual, expected) << "at byte " << i;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(KeyState), std::bit_cast<std::uint64_t>(oracle)) << "at byte " << i;
        }
    }
}
#endif

// The state has to be read before the first Draw, which changes it. The three draws follow on from
// each other: 32 bytes kept, 99968 dropped, then 16 kept from offset 100000.
VectorLine Generate(const std::string& password)
{
    VectorLine v;
    v.password = password;
    FoldPassword(password);
    v.state = std::bit_cast<std::uint64_t>(KeyState);
    v.first = ToHex(Draw(32));
    Draw(100000 - 32);
    v.later = ToHex(Draw(16));
    return v;
}

// Runs on whichever step is in use, so the x87 tests call it again under other modes. An empty
// list fails here, as the loop would otherwise pass without comparing anything. The traced number
// counts vectors from 1, not file lines, because comments and blank lines are skipped on reading.
void ExpectTheRecordedVectors()
{
    const auto recorded = RecordedVectors();
    ASSERT_FALSE(recorded.empty()) << KEYSTREAM_VECTORS;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        const auto& r = recorded[i];
        SCOPED_TRACE("vector " + std::to_string(i + 1));
        const auto generated = Generate(r.password);
        EXPECT_EQ(generated.state, r.state);
        EXPECT_EQ(generated.first, r.first);
        EXPECT_EQ(generated.later, r.later);
    }
}

TEST(Keystream, MatchesTheRecordedVectors)
{
    ExpectTheRecordedVectors();
}

TEST(Keystream, FoldingResetsTheStateAndRepeatsTheStream)
{
    FoldPassword("secret");
    double folded = KeyState;
    auto first = Draw(1000);
    Draw(12345);
    FoldPassword("secret");
    EXPECT_EQ(KeyState, folded);
    EXPECT_EQ(Draw(1000), first);
}

TEST(Keystream, FoldsBytesAsUnsignedValues)
{
    // Read as a signed char, this byte would fold to -1 instead of 255.
    FoldPassword("\xFF");
    EXPECT_EQ(KeyState, 255.0);
    FoldPassword("\xFF\x01");
    // The earlier value is multiplied by the factor before the next byte is added. The sum is
    // formed in long double and rounded to double once, at the cast.
    EXPECT_EQ(KeyState, static_cast<double>(255.0L * FoldFactor + 1.0L));
}

TEST(Keystream, EmptyPasswordGivesTheStreamFromStateZero)
{
    // Leaves a nonzero state behind, so the next fold has to reset it and cannot pass by doing
    // nothing.
    FoldPassword("x");
    FoldPassword("");
    EXPECT_EQ(KeyState, 0.0);
    auto afterEmpty = Draw(64);
    KeyState = 0.0;
    EXPECT_EQ(Draw(64), afterEmpty);
}

TEST(Keystream, ResultIsTheStoredStateTimes256RoundedTiesToEven)
{
    // floor(256 s), except that a whole 256 s = k gives k for even k and
    // k - 1 for odd k; the state 1.0 gives 256, whose low byte is 0.
    const struct {
        // The rule equals rounding 256 s - 0.5 to nearest, ties to even: 3/256 gives 2.5 and so 2,
        // while 2/256 gives 1.5 and also 2. 0.5 + 0x1p-53 is the next double above 0.5.
        double state;
        std::int32_t result;
    } exact[] = {{0.0, 0}, {0x1p-60, 0}, {1.0 / 256, 0}, {2.0 / 256, 2}, {3.0 / 256, 2}, {0.5, 128},
        {0.5 + 0x1p-53, 128}, {255.0 / 256, 254}, {0.99999999, 255}, {1.0, 256}};
    for (const auto& c : exact)
        EXPECT_EQ(KeyByteOf(c.state), c.result) << c.state;

    FoldPassword("rule");
    for (int i = 0; i < 200000; ++i) {
        std::int32_t r = NextKeyByte();
        // Read after the call, because the result belongs to the state that the step has just
        // stored.
        double s = KeyState;
        ASSERT_TRUE(s >= 0.0 && s <= 1.0) << s;
        // Multiplying by a power of two is exact here, so the comparison with floor below detects
        // true whole numbers.
        double scaled = s * 256.0;
        auto expected = static_cast<std::int32_t>(std::floor(scaled));
        if (scaled == std::floor(scaled) && expected % 2 == 1)
            expected -= 1;
        ASSERT_EQ(r, expected) << "state " << s;
    }
}

TEST(Keystream, FoldedStateStaysBoundedAndRaisesNoException)
{
    // The flags are sticky, so any left by earlier code would show up in the final check. That
    // check omits FE_INEXACT, which ordinary rounding raises.
    std::feclearexcept(FE_ALL_EXCEPT);
    for (std::size_t length : {std::size_t{1}, std::size_t{16}, std::size_t(MaxPasswordLength), std::size_t{4096}}) {
        FoldPassword(std::string(length, '\xFF'));
        EXPECT_TRUE(std::isfinite(KeyState));
        // Folding bytes of 255 sums 255 (1 + f + f^2 + ...), which for a factor f below 1 stays
        // under 255 / (1 - f) at any length.
        EXPECT_LT(KeyState, 255.0 / (1.0 - static_cast<double>(FoldFactor)));
        for (int i = 0; i < 100000; ++i)
            NextKeyByte();
        EXPECT_TRUE(KeyState >= 0.0 && KeyState <= 1.0);
    }
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID | FE_DIVBYZERO), 0);
}

TEST(Keystream, DistinctShortPasswordsFoldToDistinctStates)
{
    // Every password of one to three printable ASCII characters.
    std::vector<std::uint64_t> states;
    std::string p;
    for (int length = 1; length <= 3; ++length) {
        p.assign(length, ' ');
        for (;;) {
            FoldPassword(p);
            states.push_back(std::bit_cast<std::uint64_t>(KeyState));
            int i = length - 1;
            // Counts like an odometer with the last character fastest: "a~" wraps its '~' to a
            // space and becomes "b ". When every position has wrapped, i is -1 and this length is
            // done.
            while (i >= 0 && p[i] == '~')
                p[i--] = ' ';
            if (i < 0)
                break;
            ++p[i];
        }
    }
    std::size_t all = states.size();
    // unique drops only adjacent duplicates, so equal states must be brought together first.
    std::sort(states.begin(), states.end());
    states.erase(std::unique(states.begin(), states.end()), states.end());
    EXPECT_EQ(all, 95u + 95u * 95u + 95u * 95u * 95u);
    EXPECT_EQ(states.size(), all);
}

TEST(Keystream, NeverSettlesIntoAShortCycle)
{
    const std::string seeds[] = {
        "", "a", "\xFF", "password", CyrillicPassword, std::string(MaxPasswordLength, '\xFF'), "0", "1234", "\x01"};
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed);
        FoldPassword(seed);
        auto cycle = KeystreamCycleWithin(std::uint64_t{1} << 23);
        EXPECT_FALSE(cycle.has_value()) << "cycle of length " << cycle.value_or(0);
    }
}

// The x87 itself: its control word, and the check that watches over it.
#if ULMAVEX_X87_STEP
TEST(Keystream, RunsOnTheX87InExtendedPrecisionRoundingToNearest)
{
    const std::uint16_t control = X87ControlWord();
    // Bits 8-9 hold the precision control and bits 10-11 the rounding control. A control word of
    // 0x037F gives 3 and 0, as required.
    EXPECT_EQ((control >> 8) & 3, 3) << "precision control is not 64-bit";
    EXPECT_EQ((control >> 10) & 3, 0) << "rounding is not to nearest";
}

// A state a run could be in when it calls the check, which must hand it back.
constexpr double CallersState = 0.3183098861837907;

TEST(KeystreamCheck, OutsideExtendedPrecisionTheX87IsWrongAndTheIntegerStepTakesOver)
{
    const auto recorded = RecordedVectors();
    ASSERT_FALSE(recorded.empty()) << KEYSTREAM_VECTORS;
    for (const auto& mode : WrongModes) {
        SCOPED_TRACE(mode.name);
        {
            ControlWordOverride wrong(WithMode(X87ControlWord(), mode.precisionAndRounding));
            for (const auto& r : recorded) {
                // The portable fold supplies the starting state, so a mismatch below comes from
                // the x87 step and not from folding on the x87.
                double state = PortableFoldPassword(r.password);
                // XORing into zeros leaves the keystream itself in the buffer.
                unsigned char bytes[32] = {};
                keystream_detail::X87XorKeyStream(state, bytes, sizeof bytes);
                EXPECT_NE(ToHex(std::vector<int>(bytes, bytes + sizeof bytes)), r.first) << "the x87 itself goes wrong";
            }
            KeyState = CallersState;
            EXPECT_TRUE(KeystreamSelfCheck());
            EXPECT_TRUE(PortableStepInUse);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(KeyState), std::bit_cast<std::uint64_t>(CallersState));
            ExpectTheRecordedVectors();
        }
        // The flag is global, so without this the next mode and later tests would begin with the
        // integer step already selected.
        PortableStepInUse = false;
    }
}

TEST(KeystreamCheck, ScopeRestoresTheStreamAndThenTheCallersControlWord)
{
    for (const auto& mode : WrongModes) {
        SCOPED_TRACE(mode.name);
        const std::uint16_t callers = WithMode(X87ControlWord(), mode.precisionAndRounding);
        ControlWordOverride wrong(callers);
        {
            ExtendedPrecisionScope scope;
            EXPECT_EQ(X87ControlWord(), WithMode(callers, Extended64ToNearest));
            KeyState = CallersState;
            EXPECT_TRUE(KeystreamSelfCheck());
            EXPECT_FALSE(PortableStepInUse) << "the x87 passes inside the scope";
            EXPECT_EQ(std::bit_cast<std::uint64_t>(KeyState), std::bit_cast<std::uint64_t>(CallersState));
            ExpectTheRecordedVectors();
        }
        // The override is still alive here, so this sees what the inner scope put back.
        EXPECT_EQ(X87ControlWord(), callers);
    }
}

TEST(KeystreamCheck, ScopeKeepsTheCallersExceptionMasks)
{
    // Denormal-operand and zero-divide exceptions unmasked, 53-bit precision,
    // rounding up. No x87 arithmetic runs while they are unmasked, and the
    // flags are cleared first so that no earlier one can fire.
    asm volatile("fnclex");
    // Clearing a mask bit unmasks its exception: 0x0006 covers bits 1 and 2. 0x0A00 puts 2 in both
    // the precision and the rounding field.
    const std::uint16_t callers = WithMode(static_cast<std::uint16_t>(X87ControlWord() & ~0x0006), 0x0A00);
    // The words are kept in locals and compared after the override has ended, so the test macros
    // do not run with exceptions unmasked.
    std::uint16_t inside = 0, after = 0;
    {
        ControlWordOverride unusual(callers);
        {
            ExtendedPrecisionScope scope;
            inside = X87ControlWord();
        }
        after = X87ControlWord();
    }
    // The expected word is built from the caller's, so a scope that loaded a fixed control word
    // with those exceptions masked would fail.
    EXPECT_EQ(inside, WithMode(callers, Extended64ToNearest));
    EXPECT_EQ(after, callers);
}
#endif

} // namespace

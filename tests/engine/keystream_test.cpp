#include "keystream.h"
#include "keystream_oracle.h"
#include "shared_state.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <cfenv>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Repeat(std::string_view piece, std::size_t length)
{
    std::string s;
    while (s.size() < length)
        s += piece;
    s.resize(length);
    return s;
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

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

struct OracleCase {
    const char* name;
    std::string password;
};

// "Пароль-Ёж 2024" in windows-1251.
const std::string CyrillicPassword = "\xCF\xE0\xF0\xEE\xEB\xFC-\xA8\xE6 2024";

const std::vector<OracleCase> OracleCases = {
    {"empty", ""},
    {"one byte 0xFF", "\xFF"},
    {"windows-1251 Cyrillic", CyrillicPassword},
    {"longest, all 0xFF", std::string(MaxPasswordLength, '\xFF')},
    {"longest, mixed", Repeat("Zx9\xFF\x01\xE9", MaxPasswordLength)},
};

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

TEST(Keystream, MatchesTheRecordedVectors)
{
    std::ifstream file(KEYSTREAM_VECTORS);
    ASSERT_TRUE(file) << KEYSTREAM_VECTORS;
    std::string line;
    int checked = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string passwordHex, stateHex, firstHex, laterHex;
        fields >> passwordHex >> stateHex >> firstHex >> laterHex;
        if (passwordHex == "-")
            passwordHex.clear();
        SCOPED_TRACE(line.substr(0, 40));
        FoldPassword(FromHex(passwordHex));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(KeyState), std::stoull(stateHex, nullptr, 16));
        EXPECT_EQ(ToHex(Draw(32)), firstHex);
        Draw(100000 - 32);
        EXPECT_EQ(ToHex(Draw(16)), laterHex);
        ++checked;
    }
    EXPECT_GT(checked, 0);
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
    FoldPassword("\xFF");
    EXPECT_EQ(KeyState, 255.0);
    FoldPassword("\xFF\x01");
    EXPECT_EQ(KeyState, static_cast<double>(255.0L * FoldFactor + 1.0L));
}

TEST(Keystream, EmptyPasswordGivesTheStreamFromStateZero)
{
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
        double state;
        std::int32_t result;
    } exact[] = {{0.0, 0},      {0x1p-60, 0},   {1.0 / 256, 0},   {2.0 / 256, 2},     {3.0 / 256, 2},
                 {0.5, 128},    {0.5 + 0x1p-53, 128}, {255.0 / 256, 254}, {0.99999999, 255}, {1.0, 256}};
    for (const auto& c : exact)
        EXPECT_EQ(KeyByteOf(c.state), c.result) << c.state;

    FoldPassword("rule");
    for (int i = 0; i < 200000; ++i) {
        std::int32_t r = NextKeyByte();
        double s = KeyState;
        ASSERT_TRUE(s >= 0.0 && s <= 1.0) << s;
        double scaled = s * 256.0;
        auto expected = static_cast<std::int32_t>(std::floor(scaled));
        if (scaled == std::floor(scaled) && expected % 2 == 1)
            expected -= 1;
        ASSERT_EQ(r, expected) << "state " << s;
    }
}

TEST(Keystream, FoldedStateStaysBoundedAndRaisesNoException)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    for (std::size_t length : {std::size_t{1}, std::size_t{16}, std::size_t(MaxPasswordLength), std::size_t{4096}}) {
        FoldPassword(std::string(length, '\xFF'));
        EXPECT_TRUE(std::isfinite(KeyState));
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
            while (i >= 0 && p[i] == '~')
                p[i--] = ' ';
            if (i < 0)
                break;
            ++p[i];
        }
    }
    std::size_t all = states.size();
    std::sort(states.begin(), states.end());
    states.erase(std::unique(states.begin(), states.end()), states.end());
    EXPECT_EQ(all, 95u + 95u * 95u + 95u * 95u * 95u);
    EXPECT_EQ(states.size(), all);
}

// Brent's cycle detection on the stored state: the length of the cycle the
// stream runs into within `limit` steps, if it does.
std::optional<std::uint64_t> CycleWithin(std::uint64_t limit)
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

TEST(Keystream, NeverSettlesIntoAShortCycle)
{
    const std::string seeds[] = {"", "a", "\xFF", "password", CyrillicPassword, std::string(MaxPasswordLength, '\xFF'),
                                 "0", "1234", "\x01"};
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed);
        FoldPassword(seed);
        auto cycle = CycleWithin(std::uint64_t{1} << 23);
        EXPECT_FALSE(cycle.has_value()) << "cycle of length " << cycle.value_or(0);
    }
}

TEST(Keystream, RunsOnTheX87InExtendedPrecisionRoundingToNearest)
{
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    EXPECT_EQ((control >> 8) & 3, 3) << "precision control is not 64-bit";
    EXPECT_EQ((control >> 10) & 3, 0) << "rounding is not to nearest";
}

} // namespace

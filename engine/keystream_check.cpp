#include "keystream_check.h"

#include "shared_state.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

bool PortableForced = false;

#if ULMAVEX_X87_STEP
// x87 control word: bits 8-9 choose the precision (3: 64-bit significand),
// bits 10-11 the rounding (0: to nearest, ties to even).
constexpr std::uint16_t PrecisionAndRoundingBits = 0x0F00;
constexpr std::uint16_t ExtendedPrecisionToNearest = 0x0300;

std::uint16_t ControlWord()
{
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

// The "memory" clobber keeps loads and stores of values on their side of the
// change.
void SetControlWord(std::uint16_t word)
{
    asm volatile("fldcw %0" : : "m"(word) : "memory");
}
#endif

// The first 16 key bytes for "password", as recorded in
// tests/engine/keystream_vectors.txt (which the tests hold against an MPFR
// model of the generator).
constexpr std::string_view CheckPassword = "password";
constexpr unsigned char CheckBytes[16] = {
    0xb0, 0xfd, 0x32, 0x44, 0x50, 0xfe, 0x49, 0xcf, 0x12, 0xec, 0x36, 0xfe, 0x81, 0xbe, 0xa0, 0x73};

// Whether the step in use gives the recorded bytes.
bool StepInUseGivesTheKnownAnswer()
{
    const double callersState = KeyState;
    KeyState = PortableFoldPassword(CheckPassword);
    // Hidden from the compiler: knowing the folded state, it could work the
    // bytes out itself, in full precision whatever the unit is set to, and
    // the check would prove nothing.
    asm volatile("" : "+m"(KeyState));
    // Drawn from zeros through the loop that enciphers the contents.
    unsigned char bytes[sizeof CheckBytes] = {};
    XorKeyStream(bytes, sizeof bytes);
    KeyState = callersState;
    return std::equal(bytes, bytes + sizeof bytes, CheckBytes);
}

#if ULMAVEX_X87_STEP
std::uint16_t ExtendedPrecisionWord(std::uint16_t word)
{
    return static_cast<std::uint16_t>((word & ~PrecisionAndRoundingBits) | ExtendedPrecisionToNearest);
}
#endif

} // namespace

#if ULMAVEX_X87_STEP
ExtendedPrecisionScope::ExtendedPrecisionScope() : saved_(ControlWord())
{
    SetControlWord(ExtendedPrecisionWord(saved_));
}

void ReassertExtendedPrecision()
{
    const std::uint16_t word = ControlWord();
    if (ExtendedPrecisionWord(word) != word)
        SetControlWord(ExtendedPrecisionWord(word));
}

ExtendedPrecisionScope::~ExtendedPrecisionScope()
{
    SetControlWord(saved_);
}
#else
ExtendedPrecisionScope::ExtendedPrecisionScope() : saved_(0)
{
}

ExtendedPrecisionScope::~ExtendedPrecisionScope() = default;

void ReassertExtendedPrecision()
{
}
#endif

bool KeystreamSelfCheck()
{
#if ULMAVEX_X87_STEP
    PortableStepInUse = false;
    if (!PortableForced && StepInUseGivesTheKnownAnswer())
        return true;
#endif
    PortableStepInUse = true;
    return StepInUseGivesTheKnownAnswer();
}

void ForcePortableStep(bool force)
{
    PortableForced = force;
}

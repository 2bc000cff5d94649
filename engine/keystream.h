#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

// The keystream generator. Its whole state is the shared KeyState (a double);
// every step is computed in extended precision (64-bit significand,
// round-to-nearest-even, each operation rounded on its own), so the byte
// stream is the same on every machine.
//
// Two implementations compute it, bit for bit alike:
//  - on x86, the x87 unit's own long double arithmetic, the faster of the
//    two, right only while the unit is set to 64-bit precision and rounding
//    to nearest: a run makes sure of that with the scope and the self-check
//    in keystream_check.h;
//  - everywhere, plain integer arithmetic (keystream_portable.h). On x86 a
//    run falls back to it when the x87 fails its check (an emulator or
//    valgrind, which compute long doubles with less precision); elsewhere it
//    is the only one.

#if defined(__x86_64__) || defined(__i386__)
#define ULMAVEX_X87_STEP 1
static_assert(std::numeric_limits<long double>::radix == 2 && std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
    "Ulmavex's x87 keystream needs long double to be the x87 80-bit extended "
    "format (64-bit significand); build with the default long double.");
#else
#define ULMAVEX_X87_STEP 0
#endif

// Which implementation this build uses by default, and why: for the
// benchmark's report.
inline constexpr const char* KeystreamStepChoice = ULMAVEX_X87_STEP
                                                       ? "x87 (this processor has it; the integer step is the fallback)"
                                                       : "integer (this processor has no x87)";

// The four constants fix the format of every .coded file: never change them.
//
// FoldFactor < 1 keeps the folded state bounded, whatever the password's
// length: 0 <= KeyState < 255 / (1 - FoldFactor) < 832. It is ln 2, which is
// transcendental: no polynomial with integer coefficients vanishes at it, so
// in exact arithmetic two different passwords fold to the same value only when
// one is the other with zero bytes in front. A root of a small such
// polynomial would not do: 1/phi ~ 0.618, the reciprocal of the golden ratio,
// satisfies f^2 + f = 1, and "abc" and "bcb" would fold to the very same
// double.
//
// A byte's weight shrinks by FoldFactor with every byte after it, until a
// change to it is lost in the rounding of the state. Measured on random
// 256-byte passwords: every change to one of the last 80 bytes altered the
// state; further back, a change by one was lost more and more often (half the
// time at 86 positions from the end), a change to a random value half the time
// at about 97, and more than 99% of the time from 110 on. So only the last 85
// to 100 or so bytes of a password really count.
inline constexpr long double FoldFactor = 0.693147180559945309417232121458176568L;
//
// One step maps s in [0, 1] to frac(StateStretch * sqrt(StateScale * s + StateOffset)).
// The argument of the square root lies in [sqrt 2, 999.2], so t stays between
// 61 and 1624: below 2048, which leaves the fractional part all 53 bits of a
// double. The map's slope, StateStretch^2 * StateScale / (2 t), is therefore
// between 810.75 (s = 1) and 21550.3 (s = 0), so nearby states separate at
// once and no step can settle on a fixed point. From a folded state (at most
// 832) the first t is below 47000, still keeping 48 bits.
// Nothing can overflow, divide by zero, underflow or take the root of a
// negative number.
inline constexpr float StateScale = 997.77f;
inline constexpr long double StateOffset = 1.41421356237309504880168872420969808L;
inline constexpr float StateStretch = 51.37f;

// Longest password the dialogs accept, in windows-1251 bytes. The state stays
// finite for any length (see FoldFactor); the bound keeps the enciphered
// password far inside one BlockSize buffer.
inline constexpr int MaxPasswordLength = 256;

// Sets KeyState from the password's bytes (taken as 0..255).
void FoldPassword(std::string_view password);
// Puts KeyState back to what it was before the last FoldPassword. A run that
// does not use the keystream for the password (an age file) takes the folded
// state out again: the wipe patterns drawn from KeyState later would
// otherwise show it, and with it the password.
void UndoFoldPassword();

// Advances KeyState by one step and returns KeyByteOf(KeyState); callers use
// the low byte.
inline std::int32_t NextKeyByte();

// XORs the low bytes of the next `size` results of NextKeyByte into data.
inline void XorKeyStream(unsigned char* data, std::size_t size);

// 256 * state - 0.5 rounded to the nearest integer, ties to even: 0..256 for a
// state in [0, 1].
inline std::int32_t KeyByteOf(double state);

// The step runs once per byte of every file, so it is inline and free of
// library calls and rounding-mode changes.
#include "keystream_step.h"

#pragma once

#include "keystream.h"

#include <cstdint>

// The keystream is only right when the x87 unit computes with a 64-bit
// significand and rounds to nearest-even. That is the power-on state and what
// Linux starts every program with, but a library, a host program, an emulator
// or valgrind can lower the precision or change the rounding, and then the
// state goes wrong within a byte or two (at 53-bit precision it turns into
// NaN and every key byte is 0). A run therefore puts the unit into the right
// mode first and then makes sure the generator gives its known answer.

// For its lifetime, the calling thread's x87 unit computes with a 64-bit
// significand and rounds to nearest; every other bit of the control word,
// the exception masks among them, stays as the caller had it. The caller's
// whole control word comes back on destruction. SSE's MXCSR is left alone:
// long double arithmetic and the conversions between double and long double
// all run on the x87.
// Where the build has no x87, the scope does nothing.
class ExtendedPrecisionScope {
public:
    [[nodiscard]] ExtendedPrecisionScope();
    ~ExtendedPrecisionScope();
    ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
    ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;

private:
    std::uint16_t saved_;
};

// Sets the precision and rounding that ExtendedPrecisionScope sets again,
// leaving the rest of the control word alone: after the run has yielded to
// the window system, whose code (a style, an input method, a driver) may have
// changed them. Does nothing where the build has no x87.
void ReassertExtendedPrecision();

// Chooses the implementation for the coming run and proves it: the x87 step
// where this build has it and, drawn through it, a fixed password's first 16
// key bytes equal their recorded values; otherwise the integer step, checked
// the same way. False only when the chosen step also gives a wrong answer.
// It tests the x87 as it is set when called, so a run calls it once, at its
// start, inside the ExtendedPrecisionScope that covers the run. KeyState is
// left exactly as it was.
[[nodiscard]] bool KeystreamSelfCheck();

// Makes every later check pass over the x87 as if it had failed (tests).
void ForcePortableStep(bool force);

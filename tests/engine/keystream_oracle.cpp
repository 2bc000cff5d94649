/*
 * Recomputes the password fold and the generator step in MPFR, with the constants of keystream.h.
 * OracleFold gives the starting state; each OracleStep call then advances that state in place and
 * returns its key byte.
 */
#include "keystream_oracle.h"

#include "keystream.h"

#include <mpfr.h>

namespace {

struct Real {
    mpfr_t value;
    Real() { mpfr_init2(value, 64); }
    ~Real() { mpfr_clear(value); }
    // A copy would share the number's memory, and both destructors would free it.
    Real(const Real&) = delete;
    Real& operator=(const Real&) = delete;
};

} // namespace

double OracleFold(std::string_view password)
{
    Real t, factor;
    mpfr_set_ld(factor.value, FoldFactor, MPFR_RNDN);
    double state = 0.0;
    for (char c : password) {
        mpfr_set_d(t.value, state, MPFR_RNDN);
        mpfr_mul(t.value, t.value, factor.value, MPFR_RNDN);
        // The cast makes byte 0xFF add 255 where char is signed, not -1.
        mpfr_add_ui(t.value, t.value, static_cast<unsigned char>(c), MPFR_RNDN);
        state = mpfr_get_d(t.value, MPFR_RNDN);
    }
    return state;
}

std::int32_t OracleStep(double& state)
{
    Real t, offset;
    mpfr_set_ld(offset.value, StateOffset, MPFR_RNDN);
    mpfr_set_d(t.value, state, MPFR_RNDN);
    mpfr_mul_d(t.value, t.value, static_cast<double>(StateScale), MPFR_RNDN);
    mpfr_add(t.value, t.value, offset.value, MPFR_RNDN);
    mpfr_sqrt(t.value, t.value, MPFR_RNDN);
    mpfr_mul_d(t.value, t.value, static_cast<double>(StateStretch), MPFR_RNDN);
    mpfr_frac(t.value, t.value, MPFR_RNDN);
    // The key byte comes from the state after rounding to double.
    state = mpfr_get_d(t.value, MPFR_RNDN);

    mpfr_set_d(t.value, state, MPFR_RNDN);
    mpfr_mul_ui(t.value, t.value, 256, MPFR_RNDN);
    // Ties go to even: state 1/256 gives 0.5 and byte 0, while 0.75 gives 191.5 and byte 192.
    mpfr_sub_d(t.value, t.value, 0.5, MPFR_RNDN);
    mpfr_rint(t.value, t.value, MPFR_RNDN);
    return static_cast<std::int32_t>(mpfr_get_si(t.value, MPFR_RNDN));
}

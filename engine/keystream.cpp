#include "keystream.h"

#include "keystream_check.h"
#include "shared_state.h"

void FoldPassword(std::string_view password)
{
    // Folding happens in the hand-off, before the run that checks the x87,
    // so it makes sure of the unit's mode itself.
    ExtendedPrecisionScope precision;
    KeyState = 0.0;
    for (char c : password) {
        long double product = static_cast<long double>(KeyState) * FoldFactor;
        long double sum = product + static_cast<long double>(static_cast<unsigned char>(c));
        KeyState = static_cast<double>(sum);
    }
}

#include "keystream.h"

#include "shared_state.h"

void FoldPassword(std::string_view password)
{
    KeyState = 0.0;
    for (char c : password) {
        long double product = static_cast<long double>(KeyState) * FoldFactor;
        long double sum = product + static_cast<long double>(static_cast<unsigned char>(c));
        KeyState = static_cast<double>(sum);
    }
}


// Measures where the keystream of a password runs into a cycle (Brent's
// method on the stored state). Usage: ulmavex_cycle_length [password] [log2 of
// the step limit, default 32].
#include "keystream.h"
#include "shared_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const std::string password = argc > 1 ? argv[1] : "password";
    const int limitBits = argc > 2 ? std::atoi(argv[2]) : 32;
    const std::uint64_t limit = std::uint64_t{1} << limitBits;

    FoldPassword(password);
    const double start = KeyState;
    std::uint64_t power = 1, length = 1, steps = 0;
    double tortoise = start;
    NextKeyByte();
    double hare = KeyState;
    while (hare != tortoise) {
        if (++steps >= limit) {
            std::printf("\"%s\": no cycle within 2^%d steps\n", password.c_str(), limitBits);
            return 0;
        }
        if (power == length) {
            tortoise = hare;
            power *= 2;
            length = 0;
        }
        NextKeyByte();
        hare = KeyState;
        ++length;
    }

    // The tail: how many bytes come before the cycle starts.
    KeyState = start;
    for (std::uint64_t i = 0; i < length; ++i)
        NextKeyByte();
    double ahead = KeyState, behind = start;
    std::uint64_t tail = 0;
    while (ahead != behind) {
        KeyState = ahead;
        NextKeyByte();
        ahead = KeyState;
        KeyState = behind;
        NextKeyByte();
        behind = KeyState;
        ++tail;
    }
    std::printf("\"%s\": cycle of %llu bytes after %llu bytes\n", password.c_str(),
        static_cast<unsigned long long>(length), static_cast<unsigned long long>(tail));
}

// Measures where the keystream of a password runs into a cycle (Brent's
// method on the stored state).
#include "keystream_cycle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    // Too many arguments print the same usage text as a request for help, but exit with 2.
    if (argc > 3 || (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
        std::printf("usage: %s [password] [log2 of the step limit, 1-62, default 32]\n"
                    "Prints the length of the cycle the password's keystream runs into, and the\n"
                    "number of bytes before it.\n",
            argv[0]);
        return argc > 3 ? 2 : 0;
    }
    const std::string password = argc > 1 ? argv[1] : "password";
    // atoi gives 0 for text that is not a number, which the range check below then refuses.
    const int limitBits = argc > 2 ? std::atoi(argv[2]) : 32;
    if (limitBits < 1 || limitBits > 62) {
        std::fprintf(stderr, "the step limit is 2^1 to 2^62\n");
        return 2;
    }

    FoldPassword(password);
    // Kept because the search moves KeyState on, while the tail has to be counted from the same
    // starting state.
    const double start = KeyState;
    // With at most 62 bits the shift fits the 64-bit type; the default of 32 allows 4294967296
    // steps.
    const auto length = KeystreamCycleWithin(std::uint64_t{1} << limitBits);
    // Finding no cycle within the limit is a valid answer, so the exit code is 0.
    if (!length) {
        std::printf("\"%s\": no cycle within 2^%d steps\n", password.c_str(), limitBits);
        return 0;
    }
    std::printf("\"%s\": cycle of %llu bytes after %llu bytes\n", password.c_str(),
        static_cast<unsigned long long>(*length), static_cast<unsigned long long>(KeystreamTailBefore(start, *length)));
}

// Throughput of the keystream, the container run and the wipe, and the peak
// memory they need (ulmavex_bench --help says how to run it).
#include "bench_support.h"
#include "coded_file.h"
#include "keystream.h"
#include "keystream_check.h"
#include "keystream_portable.h"
#include "main_window_ops.h"
#include "shared_state.h"
#include "wipe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads the file once so the timed run finds it in the page cache.
void WarmUp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    // A short last read fails the stream but leaves gcount above 0, so the loop goes round once
    // more; the next read gets nothing and ends it.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {}
}

} // namespace

int main(int argc, char** argv)
{
    // atoll gives 0 for text that is not a number, so "--help" reaches the usage text through the
    // mib <= 0 test, as do zero and negative sizes.
    const std::int64_t mib = argc > 1 ? std::atoll(argv[1]) : 256;
    if (argc > 2 || mib <= 0) {
        // Usage that was asked for goes to stdout with exit code 0; after a bad argument it goes
        // to stderr with exit code 2.
        const bool asked = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        std::fprintf(asked ? stdout : stderr,
            "usage: %s [MiB, default 256]\n"
            "Measures the keystream, an encryption, a decryption and a wipe of a file of\n"
            "that size, and the memory they need. Run it in a folder on the disk to\n"
            "measure: its files are made in the current folder and removed.\n",
            argv[0]);
        return asked ? 0 : 2;
    }
    // The size is given in binary MiB but rates are in decimal MB: 256 MiB is 268435456 bytes, or
    // about 268.4 MB.
    const std::int64_t bytes = mib << 20;
    const double megabytes = static_cast<double>(bytes) / 1e6;
    const std::string plain = "ulmavex-bench.bin", coded = "ulmavex-bench.coded", back = "ulmavex-bench.back";

    // Each figure is the best of three runs, which filters out the noise of
    // a shared machine.
    constexpr int Runs = 3;
    // The keystream XORed into one BlockSize buffer, as a run does, through
    // each step this build has.
    std::printf("keystream step in use: %s\n", KeystreamStepChoice);
    std::vector<unsigned char> block(static_cast<std::size_t>(BlockSize));
    // Times one keystream step over the whole size by XORing the same buffer again and again. The
    // password is folded before the clock starts, so folding is not part of the rate.
    auto streamRate = [&](auto xorBlock) {
        double best = 0;
        for (int run = 0; run < Runs; ++run) {
            FoldPassword("benchmark");
            auto start = std::chrono::steady_clock::now();
            for (std::int64_t done = 0; done < bytes; done += BlockSize)
                xorBlock(block.data(), block.size());
            best = std::max(best, megabytes / Seconds(start));
        }
        return best;
    };
    // The lambda hides the KeyState argument, so streamRate can call either step with just a
    // buffer and a size.
    const double portableRate =
        streamRate([](unsigned char* data, std::size_t size) { PortableXorKeyStream(KeyState, data, size); });
    // The yardstick for the encryption and decryption ratios below: the x87 rate where that step
    // is built in, otherwise the integer rate.
    double generatorRate = portableRate;
#if ULMAVEX_X87_STEP
    const double x87Rate = streamRate(
        [](unsigned char* data, std::size_t size) { keystream_detail::X87XorKeyStream(KeyState, data, size); });
    std::printf("keystream, x87:     %8.1f MB/s\n", x87Rate);
    std::printf("keystream, integer: %8.1f MB/s   (%.2f of the x87)\n", portableRate, portableRate / x87Rate);
    generatorRate = x87Rate;
#else
    std::printf("keystream, integer: %8.1f MB/s\n", portableRate);
#endif

    // What a run spends once, before its first byte, on making sure the x87
    // computes the keystream right.
    constexpr int Checks = 10000;
    bool checksPassed = true;
    auto checksStart = std::chrono::steady_clock::now();
    for (int i = 0; i < Checks; ++i) {
        // Made and destroyed in every round, so entering and leaving the scope is timed along with
        // the check.
        ExtendedPrecisionScope scope;
        // The call stands before the && so that it runs even after a failure; the other way round,
        // later rounds would skip the check and look faster. One failure keeps the result false.
        checksPassed = KeystreamSelfCheck() && checksPassed;
    }
    // Total seconds become microseconds per check: 0.05 s for 10000 checks prints as 5.00 us.
    std::printf("self-check:        %8.2f us     per run (%s)\n", Seconds(checksStart) / Checks * 1e6,
        checksPassed ? "passed" : "FAILED");

    MakeFile(plain, bytes);
    // Read after the test file is made, so the buffers used up to here already count in the
    // starting figure.
    const long residentBefore = PeakResidentKiB();
    QuietWindow window;
    Password = "benchmark";

    double encryptRate = 0, decryptRate = 0;
    for (int run = 0; run < Runs; ++run) {
        // Each run writes a new file, as a user's usually does; replacing an
        // old output would add the time its deletion takes.
        std::remove(coded.c_str());
        std::remove(back.c_str());
        WarmUp(plain);
        // Folded anew before each direction, so that decryption starts from the same password
        // state as encryption did. The fold stays outside the timed span.
        FoldPassword(Password);
        DecryptMode = false;
        window.destination = coded;
        auto start = std::chrono::steady_clock::now();
        ProcessFile(window, plain);
        encryptRate = std::max(encryptRate, megabytes / Seconds(start));

        // The file just written is this half's input, so it is read through before the clock
        // starts, like the plain one.
        WarmUp(coded);
        FoldPassword(Password);
        DecryptMode = true;
        window.destination = back;
        start = std::chrono::steady_clock::now();
        ProcessFile(window, coded);
        decryptRate = std::max(decryptRate, megabytes / Seconds(start));
    }
    std::printf("encryption:        %8.1f MB/s   %.3f of the keystream alone (%s)\n", encryptRate,
        encryptRate / generatorRate, window.result.c_str());
    std::printf("decryption:        %8.1f MB/s   %.3f of the keystream alone (%s)\n", decryptRate,
        decryptRate / generatorRate, window.result.c_str());

    auto start = std::chrono::steady_clock::now();
    // Wipes the output of the last decryption. This is timed once, not as the best of several
    // runs, since the file is used up by it.
    WipeFile(window, back);
    std::printf("wipe, 5 passes:    %8.2f s      for %lld MiB (%s)\n", Seconds(start), static_cast<long long>(mib),
        window.result.c_str());

    std::printf("peak resident:     %8ld KiB    (%ld KiB before the runs)\n", PeakResidentKiB(), residentBefore);
    // The results of these calls are ignored, so a file that is already gone does no harm.
    std::remove(plain.c_str());
    std::remove(coded.c_str());
    std::remove(back.c_str());
}

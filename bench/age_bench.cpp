// The age path against age itself: a file encrypted and decrypted by each,
// with the same passphrase, scrypt included, and the peak memory of each
// (ulmavex_age_bench --help says how to run it).
#include "age_file.h"
#include "age_peer.h"
#include "bench_support.h"
#include "coded_file.h"
#include "keystream.h"
#include "main_window_ops.h"
#include "shared_state.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string Passphrase = "пароль для замера 42";

// Reads both files in step, 1 MiB at a time, so memory stays the same whatever the size; a
// difference in length counts as a difference.
bool SameFiles(const std::string& a, const std::string& b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::vector<char> p(1 << 20), q(1 << 20);
    for (;;) {
        x.read(p.data(), static_cast<std::streamsize>(p.size()));
        y.read(q.data(), static_cast<std::streamsize>(q.size()));
        // The counts are compared first: after a short read the rest of each buffer still holds
        // bytes of the round before, so only gcount() bytes may be compared.
        if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin()))
            return false;
        // Equal files end in a round where both reads give nothing. A file of 2.5 MiB takes four:
        // 1, 1, 0.5 and 0 MiB.
        if (x.gcount() == 0)
            return true;
    }
}

// Ours, as the window runs it: the password as the dialogs hand it over.
double RunOurs(bool decrypt, const std::string& from, const std::string& to)
{
    // Done before the clock starts, so that deleting an old output is not timed.
    std::remove(to.c_str());
    QuietWindow window;
    window.destination = to;
    window.ageType = true;
    Password = Passphrase;
    PasswordIsUtf8 = true;
    FoldPassword(Password);
    // ProcessFile gets only the window and the path; the direction reaches it through this shared
    // variable, so it is set before each run.
    DecryptMode = decrypt;
    const auto start = std::chrono::steady_clock::now();
    ProcessFile(window, from);
    const double seconds = Seconds(start);
    // The outcome is read from the last result line. Any other text ends the benchmark, so a
    // failed run never enters the figures.
    if (window.result != "Готово")
        std::exit(1);
    return seconds;
}

// Times the whole RunAge call. A nonzero exit code prints what age wrote and ends the benchmark
// with 1.
double RunTheirs(const std::vector<std::string>& arguments, const std::string& to)
{
    std::remove(to.c_str());
    const auto start = std::chrono::steady_clock::now();
    const AgeRun run = RunAge(arguments, Passphrase);
    const double seconds = Seconds(start);
    if (run.exitCode != 0) {
        std::fprintf(stderr, "age failed: %s\n", run.terminal.c_str());
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    // atoll gives 0 for text that is no number, so --help falls into the usage branch below.
    const std::int64_t mib = argc > 1 ? std::atoll(argv[1]) : 1024;
    if (argc > 2 || mib <= 0) {
        // Help that was asked for goes to standard output with exit code 0; a wrong argument such
        // as "abc" gets the same text on standard error and 2.
        const bool asked = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        std::fprintf(asked ? stdout : stderr,
            "usage: %s [MiB, default 1024]\n"
            "Encrypts and decrypts a file of that size into an age file, with this\n"
            "program's age path and with %s, scrypt at 2^18 included,\n"
            "each the best of three, and prints the throughputs and peak memory. Its\n"
            "files are made in the current folder and removed.\n",
            argv[0], ULMAVEX_AGE_PROGRAM);
        return asked ? 0 : 2;
    }
    const std::int64_t bytes = mib << 20;
    // Rates are in decimal megabytes: 1024 MiB is 1073741824 bytes, about 1073.7 MB.
    const double megabytes = static_cast<double>(bytes) / 1e6;
    const std::string plain = "ulmavex-age-bench.bin", ours = "ulmavex-age-bench.ours.age",
                      theirs = "ulmavex-age-bench.theirs.age", back = "ulmavex-age-bench.back";
    MakeFile(plain, bytes);

    constexpr int Runs = 3;
    // Seconds, higher than a real run takes, so the first run replaces them.
    double oursEncrypt = 1e9, oursDecrypt = 1e9, theirsEncrypt = 1e9, theirsDecrypt = 1e9;
    bool agree = true;
    // Both encryptions come first, since each decryption needs the other program's output. Both
    // decryptions write `back`, so it is compared before the next one removes it.
    for (int run = 0; run < Runs; ++run) {
        oursEncrypt = std::min(oursEncrypt, RunOurs(false, plain, ours));
        theirsEncrypt = std::min(theirsEncrypt, RunTheirs({"age", "-p", "-o", theirs, plain}, theirs));
        // Each decrypts the other's file: the same format both ways.
        oursDecrypt = std::min(oursDecrypt, RunOurs(true, theirs, back));
        agree = agree && SameFiles(plain, back);
        theirsDecrypt = std::min(theirsDecrypt, RunTheirs({"age", "-d", "-o", back, ours}, back));
        agree = agree && SameFiles(plain, back);
    }
    for (const std::string& file : {plain, ours, theirs, back})
        std::remove(file.c_str());

    std::printf("file: %lld MiB, scrypt at 2^18 in every run, best of %d\n", static_cast<long long>(mib), Runs);
    // Both handle the same bytes, so the ratio of speeds is the inverse ratio of times: 2 s for
    // ours and 3 s for age print 1.50, and above 1 ours is faster.
    std::printf("encryption, ours: %7.1f MB/s   age: %7.1f MB/s   ours / age: %.2f\n", megabytes / oursEncrypt,
        megabytes / theirsEncrypt, theirsEncrypt / oursEncrypt);
    std::printf("decryption, ours: %7.1f MB/s   age: %7.1f MB/s   ours / age: %.2f\n", megabytes / oursDecrypt,
        megabytes / theirsDecrypt, theirsDecrypt / oursDecrypt);
    std::printf("peak memory, ours: %ld MiB   age: %ld MiB   (scrypt alone takes 256 MiB)\n",
        PeakResidentKiB(RUSAGE_SELF) / 1024, PeakResidentKiB(RUSAGE_CHILDREN) / 1024);
    std::printf("each decrypted the other's files to the original: %s\n", agree ? "yes" : "NO");
    return agree ? 0 : 1;
}

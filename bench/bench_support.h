/*
 * QuietWindow lets ProcessFile and WipeFile run with nobody at the screen. A benchmark sets
 * `destination`, makes its test file with MakeFile, takes the time, calls the operation and passes
 * the start to Seconds. The outcome is then in `result`, while errors go to standard error and
 * progress is dropped.
 */
#pragma once

// What the benchmark programs share: a window that answers every dialog
// with a fixed destination, a clock, peak memory and a test file.

#include "main_window_ops.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

class QuietWindow : public MainWindowOps {
public:
    std::string destination;
    std::string result;
    bool ageType = false; // SaveDialog1 set to age files

    void SetStatusLine(const std::string&) override {}
    // Each text replaces the one before, so after a run this holds the last one.
    void SetResultLine(const std::string& text) override { result = text; }
    void SetProgressMax(std::int64_t) override {}
    std::int64_t ProgressPosition() const override { return 0; }
    void SetProgressPosition(std::int64_t) override {}
    void RepaintNow() override {}
    // The source must outlive the run: the benchmarks encrypt the same file several times.
    bool DeleteSourceChecked() const override { return false; }
    bool DefaultNameChecked() const override { return false; }
    bool NoDeleteConfirmChecked() const override { return true; }
    std::string EncryptSourceFileName() const override { return {}; }
    void SetSaveFileName(SaveDialogId, const std::string&) override {}
    std::optional<std::string> RunSaveDialog(SaveDialogId) override { return destination; }
    bool AgeTypeChosen() const override { return ageType; }
    void ShowError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
    bool AskYesNo(const std::string&) override { return true; }
    void YieldToWindowSystem() override {}
};

inline double Seconds(std::chrono::steady_clock::time_point start)
{
    // The steady clock does not jump when the system time is set.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// RUSAGE_SELF, or RUSAGE_CHILDREN for the largest child waited for.
inline long PeakResidentKiB(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    // Linux gives this in KiB. It is a high-water mark that never falls, so a later reading
    // includes all earlier work.
    return usage.ru_maxrss;
}

inline void MakeFile(const std::string& path, std::int64_t bytes)
{
    std::vector<char> block(1 << 20);
    // The factor is odd, so the low byte runs through all 256 values before it repeats: 7, 138, 13
    // and so on.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 131 + 7);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The last write is cut to what is left: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
    for (std::int64_t done = 0; done < bytes; done += static_cast<std::int64_t>(block.size()))
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::int64_t>(bytes - done, block.size())));
}

#pragma once

#include "main_window_ops.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

// Stops the fuzzer with a message: libFuzzer saves the input that got here.
[[noreturn]] inline void FuzzFailure(std::string_view what, std::string_view detail = {})
{
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) {
        std::fprintf(stderr, "  value:");
        for (unsigned char c : detail)
            std::fprintf(stderr, " %02X", c);
        std::fprintf(stderr, "\n");
    }
    std::abort();
}

// A main window for the fuzzers: every save dialog answers one fixed path,
// every question is answered No, and only what the checks need is kept.
class FuzzWindow : public MainWindowOps {
public:
    explicit FuzzWindow(std::string savePath) : savePath_(std::move(savePath)) {}

    std::string result;      // the last result line
    std::string offeredName; // the name the engine gave SaveDialog2
    int saveDialogs = 0;     // every save dialog run
    int encryptDialogs = 0;  // the runs of SaveDialog1

    void SetStatusLine(const std::string&) override {}
    void SetResultLine(const std::string& text) override { result = text; }
    void SetProgressMax(std::int64_t maximum) override
    {
        if (maximum < 0)
            FuzzFailure("negative progress maximum");
        progressMax_ = maximum;
        progress_ = std::clamp<std::int64_t>(progress_, 0, progressMax_);
    }
    std::int64_t ProgressPosition() const override { return progress_; }
    void SetProgressPosition(std::int64_t position) override
    {
        progress_ = std::clamp<std::int64_t>(position, 0, progressMax_);
    }
    void RepaintNow() override {}
    bool DeleteSourceChecked() const override { return false; }
    bool DefaultNameChecked() const override { return false; }
    bool NoDeleteConfirmChecked() const override { return false; }
    std::string EncryptSourceFileName() const override { return {}; }
    void SetSaveFileName(SaveDialogId dialog, const std::string& fileName) override
    {
        if (dialog == SaveDialogId::SaveDialog2)
            offeredName = fileName;
    }
    std::optional<std::string> RunSaveDialog(SaveDialogId dialog) override
    {
        ++saveDialogs;
        if (dialog == SaveDialogId::SaveDialog1)
            ++encryptDialogs;
        return savePath_;
    }
    void ShowError(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
    void YieldToWindowSystem() override {}

private:
    std::string savePath_;
    std::int64_t progressMax_ = 100;
    std::int64_t progress_ = 0;
};

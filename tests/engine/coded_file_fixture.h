#pragma once

#include "coded_file.h"
#include "container_layout.h"
#include "fake_main_window.h"
#include "keystream.h"
#include "keystream_check.h"
#include "shared_state.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

// Makes every run in its lifetime use the integer step when asked to.
class StepChoice {
public:
    explicit StepChoice(bool forceInteger) { ForcePortableStep(forceInteger); }
    ~StepChoice()
    {
        ForcePortableStep(false);
        PortableStepInUse = false;
    }
    StepChoice(const StepChoice&) = delete;
    StepChoice& operator=(const StepChoice&) = delete;
};

class CodedFile : public ::testing::Test {
protected:
    TempDir dir;
    FakeMainWindow window;

    void Encrypt(
        const std::string& source, std::optional<std::string> destination, const std::string& password = "pass")
    {
        Password = password;
        FoldPassword(Password);
        DecryptMode = false;
        window.encryptSourceFileName = source;
        window.saveAnswers.push_back(std::move(destination));
        ProcessFile(window, source);
    }

    void Decrypt(
        const std::string& container, std::optional<std::string> destination, const std::string& password = "pass")
    {
        Password = password;
        FoldPassword(Password);
        DecryptMode = true;
        window.saveAnswers.push_back(std::move(destination));
        ProcessFile(window, container);
    }
};

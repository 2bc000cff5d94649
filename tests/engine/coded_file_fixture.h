#pragma once

#include "coded_file.h"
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

// The container for these inputs, built here from the keystream alone.
inline std::string ExpectedContainer(
    const std::string& password, const std::string& storedName, const std::string& payload)
{
    FoldPassword(password);
    std::string out;
    auto field = [&](const std::string& bytes) {
        std::uint32_t length = static_cast<std::uint32_t>(bytes.size()) ^ (NextKeyByte() & 0xFF);
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(length >> (8 * i));
        for (char c : bytes)
            out += static_cast<char>(c ^ NextKeyByte());
    };
    field(password);
    field(storedName);
    for (char c : payload)
        out += static_cast<char>(c ^ NextKeyByte());
    return out;
}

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

#pragma once

#include "coded_file.h"
#include "container_layout.h"
#include "fake_main_window.h"
#include "keystream.h"
#include "keystream_check.h"
#include "shared_state.h"
#include "test_files.h"
#include "texts.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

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

    // After an encryption of in.txt into out.coded, which another program
    // made meanwhile with `theirs` in it: the error box, their file as they
    // wrote it, and no temporary file of the run.
    void ExpectTheirOutputKept(const std::string& theirs)
    {
        EXPECT_EQ(window.boxes,
            (std::vector<FakeMainWindow::Box>{{FakeMainWindow::Box::Error,
                "Ошибка!\rФайл out.coded появился в папке во время работы и оставлен без изменений.\r"
                "Результат не сохранен; выберите другое имя."}}));
        EXPECT_EQ(window.result, "Ошибка");
        EXPECT_TRUE(ReadBytes(dir / "out.coded") == theirs);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.txt", "out.coded"})) << "no temporary file left";
    }

    // Encrypts `source`, which holds "plain", into `destination`, another name
    // of the same file: refused, and the source untouched.
    void ExpectRefusedAsItsOwnSource(const std::string& source, const std::string& destination)
    {
        SCOPED_TRACE(destination);
        window.boxes.clear();
        Encrypt(source, destination);
        EXPECT_EQ(window.boxes,
            (std::vector<FakeMainWindow::Box>{{FakeMainWindow::Box::Error, Texts::DestinationIsSource(destination)}}));
        EXPECT_EQ(window.result, "Ошибка");
        EXPECT_EQ(ReadBytes(source), "plain");
    }
};

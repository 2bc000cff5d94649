#pragma once

#include "main_window_ops.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A main window for engine tests: scripted dialog answers, and a record of
// everything the engine showed.
class FakeMainWindow : public MainWindowOps {
public:
    struct Box {
        enum Kind { Error, Question } kind;
        std::string text;
        // Lets a test compare the whole list of boxes at once, kind and text.
        bool operator==(const Box&) const = default;
    };
    struct SaveRun {
        SaveDialogId dialog;
        std::string nameHeld; // the dialog's file name when it was run
    };

    // Options
    bool deleteSource = false;    // CheckBox3
    bool defaultName = false;     // CheckBox4
    bool noDeleteConfirm = false; // CheckBox5
    bool ageType = false;         // SaveDialog1 set to the age type
    std::string encryptSourceFileName;

    // Scripted answers: a path, or nothing for Cancel; true for Yes.
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<bool> questionAnswers;
    // Runs at every yield, with the number of yields so far (from 1).
    std::function<void(int)> onYield;
    // Runs while a question is up, before it is answered.
    std::function<void()> onQuestion;
    // What StopRequested answers; a test sets it from onYield.
    bool stopRequested = false;

    // Record
    std::string status;
    std::string result;
    std::vector<std::string> resultHistory;
    std::int64_t progressMax = 100;
    std::int64_t progressPosition = 0;
    // Kept apart from progressPosition, which may go down again before the test looks.
    std::int64_t highestPosition = 0;
    std::vector<std::int64_t> progressMaxHistory;
    std::vector<Box> boxes;
    std::vector<SaveRun> saveRuns;
    // Indexed by the value of SaveDialogId, which must therefore be 0 or 1.
    std::string saveName[2];
    // Everything the window was told or asked, in order: "status: ...",
    // "result: ...", "error: ...", "question: ...", "save dialog".
    std::vector<std::string> events;
    int yields = 0;
    int repaints = 0;

    void SetStatusLine(const std::string& text) override
    {
        status = text;
        events.push_back("status: " + text);
    }
    void SetResultLine(const std::string& text) override
    {
        result = text;
        resultHistory.push_back(text);
        events.push_back("result: " + text);
    }
    void SetProgressMax(std::int64_t maximum) override
    {
        progressMax = maximum;
        progressMaxHistory.push_back(maximum);
        progressPosition = std::clamp<std::int64_t>(progressPosition, 0, progressMax);
    }
    std::int64_t ProgressPosition() const override { return progressPosition; }
    void SetProgressPosition(std::int64_t position) override
    {
        progressPosition = std::clamp<std::int64_t>(position, 0, progressMax);
        highestPosition = std::max(highestPosition, progressPosition);
    }
    void RepaintNow() override { ++repaints; }
    bool DeleteSourceChecked() const override { return deleteSource; }
    bool DefaultNameChecked() const override { return defaultName; }
    bool NoDeleteConfirmChecked() const override { return noDeleteConfirm; }
    std::string EncryptSourceFileName() const override { return encryptSourceFileName; }
    bool AgeTypeChosen() const override { return ageType; }
    void SetSaveFileName(SaveDialogId dialog, const std::string& fileName) override
    {
        saveName[static_cast<int>(dialog)] = fileName;
    }
    std::optional<std::string> RunSaveDialog(SaveDialogId dialog) override
    {
        saveRuns.push_back({dialog, saveName[static_cast<int>(dialog)]});
        events.push_back("save dialog");
        if (saveAnswers.empty()) {
            ADD_FAILURE() << "a save dialog ran with no scripted answer";
            return std::nullopt;
        }
        auto answer = saveAnswers.front();
        saveAnswers.pop_front();
        if (answer)
            saveName[static_cast<int>(dialog)] = *answer;
        return answer;
    }
    void ShowError(const std::string& text) override
    {
        boxes.push_back({Box::Error, text});
        events.push_back("error: " + text);
    }
    bool AskYesNo(const std::string& text) override
    {
        boxes.push_back({Box::Question, text});
        events.push_back("question: " + text);
        if (onQuestion)
            onQuestion();
        if (questionAnswers.empty()) {
            ADD_FAILURE() << "a question came with no scripted answer: " << text;
            return false;
        }
        bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    bool StopRequested() const override { return stopRequested; }
    void YieldToWindowSystem() override
    {
        ++yields;
        if (onYield)
            onYield(yields);
    }
};

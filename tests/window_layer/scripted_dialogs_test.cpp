// The scripted doubles other tests rely on: what they record, what they
// answer, and that a script that does not fit the code fails the test.
#include "scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Checks the doubles that stand in for message boxes and file dialogs. Answers are queued first,
// an override object puts the double in place, and the code under test then takes the answers in
// order while the double records what was asked. A script that is too short, too long or of the
// wrong kind has to fail the test that uses it, so those cases are run inside
// EXPECT_NONFATAL_FAILURE, which passes only when its block produces exactly one matching failure.
TEST(ScriptedMessageBoxes, RecordsEveryBoxAndAnswersInOrder)
{
    ScriptedMessageBoxes boxes;
    MessageBoxesOverride useBoxes(boxes);
    // Three answers serve five boxes: ShowError and ShowPlain are recorded but take nothing from
    // the queue.
    boxes.Answer({MessageAnswer::No, MessageAnswer::YesToAll, MessageAnswer::Yes});

    Messages().ShowError("e");
    EXPECT_EQ(Messages().AskYesNo("q1"), MessageAnswer::No);
    Messages().ShowPlain("p");
    EXPECT_EQ(Messages().AskYesNoAll("q2"), MessageAnswer::YesToAll);
    EXPECT_EQ(Messages().AskYesNoDefaultNo("q3"), MessageAnswer::Yes);

    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::Error, "e"}, {BoxKind::YesNo, "q1"},
                                 {BoxKind::Plain, "p"}, {BoxKind::YesNoAll, "q2"}, {BoxKind::YesNoDefaultNo, "q3"}}));
    EXPECT_EQ(boxes.AnswersLeft(), 0u);
}

TEST(ScriptedMessageBoxes, ScriptThatDoesNotFitFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBoxes boxes;
            EXPECT_EQ(boxes.AskYesNo("unscripted"), MessageAnswer::No);
        },
        "no scripted answer left: unscripted");
    // The refused answer falls back to No. It must not be reported as left over as well, because a
    // second failure in the block would break the check.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBoxes boxes;
            boxes.Answer(MessageAnswer::YesToAll);
            EXPECT_EQ(boxes.AskYesNo("two buttons"), MessageAnswer::No);
        },
        "cannot be answered with YesToAll");
    // The failure comes from the destructor of boxes, so the double has to live and die inside the
    // block.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBoxes boxes;
            boxes.Answer(MessageAnswer::Yes);
        },
        "1 scripted answer(s) never asked for");
}

TEST(ScriptedFileDialogs, AnswersAndRecordsEachRun)
{
    ScriptedFileDialogs runner;
    FileDialogRunnerOverride useRunner(runner);
    FileDialog open(FileDialogKind::OpenSeveral, "OpenDialog3", "Удалить файлы");
    FileDialog save(FileDialogKind::Save, "SaveDialog2", "");
    runner.Choose(QStringList{"/a", "/b"});
    runner.Cancel();

    // A cancelled run must leave this name alone, which is checked after Execute returns false.
    save.SetFileName(FilePath("kept"));
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.Files(), PathsOf({"/a", "/b"}));
    // With several files chosen, FileName gives the first of them.
    EXPECT_EQ(open.FileName(), FilePath("/a"));
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName(), FilePath("kept"));

    ASSERT_EQ(runner.Runs().size(), 2u);
    // Runs are matched to their dialogs by address, so open and save must outlive these checks.
    EXPECT_EQ(runner.Runs()[0].dialog, &open);
    EXPECT_EQ(runner.Runs()[0].title, "Удалить файлы");
    EXPECT_EQ(runner.Runs()[1].dialog, &save);
    EXPECT_EQ(runner.Runs()[1].fileName, "kept");
}

TEST(ScriptedFileDialogs, AsksBeforeReplacingOnlyWhenTold)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString old = folder.filePath("old.coded");
    const QString fresh = folder.filePath("new.coded");
    // Only old exists on disk; choosing fresh therefore raises no question.
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString question = ReplaceQuestion(old);
    // In "No, another name", old is chosen and the question answered No, so the dialog shows again
    // with old in its name box; then fresh is chosen. One Execute thus records two runs, with the
    // names start and old.
    const struct {
        const char* name;
        FileDialogKind kind;
        bool ask;
        std::vector<std::optional<QString>> choices; // nothing: cancel
        std::vector<MessageAnswer> answers;
        std::optional<QString> result;
        QStringList shownNames; // at each showing
    } cases[] = {
        {"not told", FileDialogKind::Save, false, {old}, {}, old, {"start"}},
        {"Yes", FileDialogKind::Save, true, {old}, {MessageAnswer::Yes}, old, {"start"}},
        {"No, another name", FileDialogKind::Save, true, {old, fresh}, {MessageAnswer::No}, fresh, {"start", old}},
        {"No, then cancel", FileDialogKind::Save, true, {old, std::nullopt}, {MessageAnswer::No}, std::nullopt,
            {"start", old}},
        {"an open dialog", FileDialogKind::Open, true, {old}, {}, old, {"start"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so records start empty, and answers left over are reported
        // while SCOPED_TRACE still names the case.
        ScriptedMessageBoxes boxes;
        MessageBoxesOverride useBoxes(boxes);
        ScriptedFileDialogs runner;
        FileDialogRunnerOverride useRunner(runner);
        runner.AskBeforeReplacing(c.ask);
        for (const auto& choice : c.choices) {
            if (choice)
                runner.Choose(*choice);
            else
                runner.Cancel();
        }
        for (MessageAnswer answer : c.answers)
            boxes.Answer(answer);
        FileDialog dialog(c.kind, "Dialog", "");
        dialog.SetFileName(FilePath("start"));

        EXPECT_EQ(dialog.Execute(), c.result.has_value());
        // Cancelling after a No goes back to start, not to the refused name that the second
        // showing offered.
        EXPECT_EQ(dialog.FileName(), FilePath::FromText(c.result.value_or("start")));
        QStringList shownNames;
        for (const FileDialogRun& run : runner.Runs())
            shownNames << run.fileName;
        EXPECT_EQ(shownNames, c.shownNames);
        // One replace question is expected for each scripted answer; a case without answers
        // expects no box.
        const std::vector<ShownBox> asked(c.answers.size(), ShownBox{BoxKind::YesNoDefaultNo, question});
        EXPECT_EQ(boxes.Shown(), asked);
    }
}

TEST(ScriptedFileDialogs, ScriptThatDoesNotFitFailsTheTest)
{
    // Run is called directly here, without an override or Execute, to test the runner alone.
    FileDialog single(FileDialogKind::Open, "OpenDialog1", "Зашифровать файл");
    // With nothing scripted, the run reports the failure and then acts as if cancelled.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedFileDialogs runner;
            EXPECT_FALSE(runner.Run(single).has_value());
        },
        "file dialog \"OpenDialog1\" run with no scripted answer left");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedFileDialogs runner;
            runner.Choose(QStringList{"/a", "/b"});
            runner.Run(single);
        },
        "several files scripted for the single-file dialog \"OpenDialog1\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedFileDialogs runner;
            runner.Cancel();
        },
        "1 scripted file dialog answer(s) never used");
}

} // namespace

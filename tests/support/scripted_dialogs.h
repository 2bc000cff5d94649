#pragma once

// Test doubles for the message boxes and file dialogs: they show nothing,
// answer from a script the test fills in, and remember what was shown.
//
//     ScriptedMessageBoxes boxes;
//     MessageBoxesOverride useBoxes(boxes);
//     boxes.Answer(MessageAnswer::No);
//     ... code under test ...
//     EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::YesNo, "..."}}));
//
//     ScriptedFileDialogs files;
//     FileDialogRunnerOverride useFiles(files);
//     files.Choose("/tmp/a.txt");   // or Choose(QStringList{...}), Cancel()
//     ... code under test ...
//     EXPECT_EQ(files.Runs()[0].dialog, &form.OpenDialog1);
//
// A choice is a path as the dialog shows it, which FileDialog::Execute takes
// back to bytes; Shown(path) is how a dialog shows a path held as bytes.
//
// A choice is the dialog's final answer. To go through the question a save
// dialog asks before replacing a file, as the real dialog does:
//
//     files.AskBeforeReplacing();
//     files.Choose("/tmp/old.coded");    // there already: the question comes
//     boxes.Answer(MessageAnswer::No);   // No: the dialog again, on that name
//     files.Choose("/tmp/new.coded");
//
// WhenModalOpens (at the end) drives a real modal window instead.

#include "file_dialog.h"
#include "message_box.h"
#include "seam_override.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Bytes that are not printable ASCII as \xHH, so that look-alike names differ.
inline void PrintTo(const FilePath& path, std::ostream* out)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    *out << '"';
    for (char c : path.Bytes()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            *out << c;
        else
            *out << "\\x" << Hex[byte >> 4] << Hex[byte & 0xF];
    }
    *out << '"';
}

// The path of `bytes`, as a file dialog shows it.
inline QString Shown(const std::string& bytes)
{
    return FilePath::FromNative(bytes).Shown();
}

// The paths these texts name, as typed (their UTF-8).
inline QList<FilePath> PathsOf(const QStringList& texts)
{
    QList<FilePath> paths;
    for (const QString& text : texts)
        paths << FilePath::FromText(text);
    return paths;
}

// The paths as a file dialog shows them.
inline QStringList Shown(const QList<FilePath>& paths)
{
    QStringList shown;
    for (const FilePath& path : paths)
        shown << path.Shown();
    return shown;
}

inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}

inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << " x " << size.height();
}

inline void PrintTo(const QRect& rect, std::ostream* out)
{
    PrintTo(rect.topLeft(), out);
    *out << ' ';
    PrintTo(rect.size(), out);
}

inline void PrintTo(MessageAnswer answer, std::ostream* out)
{
    switch (answer) {
    case MessageAnswer::Ok: *out << "Ok"; return;
    case MessageAnswer::Yes: *out << "Yes"; return;
    case MessageAnswer::No: *out << "No"; return;
    case MessageAnswer::NoToAll: *out << "NoToAll"; return;
    case MessageAnswer::YesToAll: *out << "YesToAll"; return;
    }
    *out << "MessageAnswer(" << static_cast<int>(answer) << ')';
}

// Which call showed a box.
enum class BoxKind { Error, YesNo, YesNoAll, Plain, YesNoDefaultNo };

struct ShownBox {
    BoxKind kind;
    QString text;
    bool operator==(const ShownBox&) const = default;
};

inline void PrintTo(const ShownBox& box, std::ostream* out)
{
    static constexpr const char* KindNames[] = {"Error", "YesNo", "YesNoAll", "Plain", "YesNoDefaultNo"};
    *out << '{' << KindNames[static_cast<int>(box.kind)] << ", ";
    PrintTo(box.text, out);
    *out << '}';
}

// Records every box in order and answers questions from a queue. A question
// with no answer left, or an answer the question's buttons cannot give, fails
// the test; so do answers still queued when the double goes away.
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    ~ScriptedMessageBoxes() override
    {
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answer(s) never asked for";
    }

    void Answer(MessageAnswer answer) { answers_.push_back(answer); }
    void Answer(std::initializer_list<MessageAnswer> answers) { answers_.insert(answers_.end(), answers); }

    const std::vector<ShownBox>& Shown() const { return shown_; }
    std::size_t AnswersLeft() const { return answers_.size(); }

    void ShowError(const QString& text) override { shown_.push_back({BoxKind::Error, text}); }
    void ShowPlain(const QString& text) override { shown_.push_back({BoxKind::Plain, text}); }

    MessageAnswer AskYesNo(const QString& text) override { return YesOrNo(BoxKind::YesNo, text); }
    MessageAnswer AskYesNoDefaultNo(const QString& text) override { return YesOrNo(BoxKind::YesNoDefaultNo, text); }

    MessageAnswer AskYesNoAll(const QString& text) override
    {
        shown_.push_back({BoxKind::YesNoAll, text});
        const MessageAnswer answer = NextAnswer(text);
        if (answer == MessageAnswer::Ok) {
            ADD_FAILURE() << "a four-button question cannot be answered with Ok: " << text.toStdString();
            return MessageAnswer::No;
        }
        return answer;
    }

private:
    MessageAnswer YesOrNo(BoxKind kind, const QString& text)
    {
        shown_.push_back({kind, text});
        const MessageAnswer answer = NextAnswer(text);
        if (answer != MessageAnswer::Yes && answer != MessageAnswer::No) {
            ADD_FAILURE() << "a Yes/No question cannot be answered with " << testing::PrintToString(answer) << ": "
                          << text.toStdString();
            return MessageAnswer::No;
        }
        return answer;
    }

    // An unscripted question is answered No, the answer that changes least.
    MessageAnswer NextAnswer(const QString& text)
    {
        if (answers_.empty()) {
            ADD_FAILURE() << "question asked with no scripted answer left: " << text.toStdString();
            return MessageAnswer::No;
        }
        const MessageAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    std::deque<MessageAnswer> answers_;
    std::vector<ShownBox> shown_;
};

// One run of a file dialog as the scripted runner saw it.
struct FileDialogRun {
    const FileDialog* dialog; // which dialog ran
    QString title;            // its title, for readable failures
    QString fileName;         // the file name it held when it was run, as shown
    QString startFolder;      // where it would have opened for a bare name
    FilePath offered;         // the path it opened on (FileDialog::OfferedPath)
    int filter = 0;           // the name filter it opened on
};

// Answers file dialogs from a queue: a list of chosen paths, or a cancel.
// Every run is recorded. A run with nothing scripted, a choice of several
// files in a single-file dialog, or answers left over at the end fail the
// test.
//
// A choice is taken as the dialog's final answer, unless AskBeforeReplacing
// is on: then a save dialog whose chosen file is there already asks first,
// as the real one does (MayReplace, through the installed message boxes), and
// after a No it is shown again on the refused name, which counts as another
// run and takes the next scripted answer.
class ScriptedFileDialogs final : public FileDialogRunner {
public:
    ~ScriptedFileDialogs() override
    {
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted file dialog answer(s) never used";
    }

    void Choose(const QString& path) { answers_.push_back(QStringList{path}); }
    // A choice made under the name filter of that index.
    void ChooseUnderFilter(const QString& path, int filter)
    {
        answers_.push_back(QStringList{path});
        filters_[answers_.size() - 1 + used_] = filter;
    }
    void Choose(const QStringList& paths) { answers_.push_back(paths); }
    void Cancel() { answers_.push_back(std::nullopt); }
    void AskBeforeReplacing(bool ask = true) { askBeforeReplacing_ = ask; }

    const std::vector<FileDialogRun>& Runs() const { return runs_; }
    std::size_t AnswersLeft() const { return answers_.size(); }

    std::optional<QStringList> Run(FileDialog& dialog) override
    {
        QString shownName = dialog.FileName().Shown();
        for (;;) {
            const auto filter = filters_.find(used_);
            std::optional<QStringList> answer = Showing(dialog, shownName);
            // The user switched the type before choosing.
            if (answer && filter != filters_.end())
                dialog.SetSelectedFilter(filter->second);
            if (!answer || !askBeforeReplacing_ || dialog.Kind() != FileDialogKind::Save ||
                MayReplace(answer->front(), dialog.OfferedPath()))
                return answer;
            shownName = answer->front();
        }
    }

private:
    // One showing of the dialog, holding `shownName`.
    std::optional<QStringList> Showing(const FileDialog& dialog, const QString& shownName)
    {
        runs_.push_back(
            {&dialog, dialog.Title(), shownName, StartFolder().Shown(), dialog.OfferedPath(), dialog.SelectedFilter()});
        if (answers_.empty()) {
            ADD_FAILURE() << "file dialog \"" << DialogLabel(dialog).toStdString()
                          << "\" run with no scripted answer left";
            return std::nullopt;
        }
        std::optional<QStringList> answer = answers_.front();
        answers_.pop_front();
        ++used_;
        if (answer && answer->isEmpty()) {
            ADD_FAILURE() << "scripted an empty choice; use Cancel() for a cancel";
            return std::nullopt;
        }
        if (answer && answer->size() > 1 && !dialog.MultiSelect()) {
            ADD_FAILURE() << "several files scripted for the single-file dialog \"" << DialogLabel(dialog).toStdString()
                          << '"';
        }
        return answer;
    }

    static QString DialogLabel(const FileDialog& dialog)
    {
        return !dialog.Name().isEmpty() ? dialog.Name() : dialog.Title();
    }

    std::deque<std::optional<QStringList>> answers_;
    std::map<std::size_t, int> filters_; // by the answer's place among all answers
    std::size_t used_ = 0;
    std::vector<FileDialogRun> runs_;
    bool askBeforeReplacing_ = false;
};

// The boxes and the file dialog runner of a test, in place for its scope.
using MessageBoxesOverride = SeamOverride<MessageBoxes, SetMessageBoxes>;
using FileDialogRunnerOverride = SeamOverride<FileDialogRunner, SetFileDialogRunner>;

namespace scripted_dialogs_detail {

inline void ActOnModal(std::function<void(QWidget*)> action, QDeadlineTimer deadline, int timeoutMs)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "no modal window appeared within " << timeoutMs << " ms";
            return;
        }
        QTimer::singleShot(10, [action, deadline, timeoutMs] { ActOnModal(action, deadline, timeoutMs); });
        return;
    }
    QPointer<QWidget> window(modal);
    QTimer::singleShot(timeoutMs, modal, [window, timeoutMs] {
        if (!window || !window->isVisible())
            return;
        ADD_FAILURE() << "modal window \"" << window->windowTitle().toStdString() << "\" still open after " << timeoutMs
                      << " ms; closing it";
        // Close it together with any box it opened in turn, innermost first.
        while (window && window->isVisible()) {
            QWidget* top = QApplication::activeModalWidget();
            if (!top)
                top = window;
            if (auto* dialog = qobject_cast<QDialog*>(top))
                dialog->done(QDialog::Rejected);
            else
                top->close();
            if (top == window)
                break;
        }
    });
    // A user types into the window in front, so make it the active one.
    modal->activateWindow();
    if (!QTest::qWaitForWindowActive(modal, timeoutMs))
        ADD_FAILURE() << "modal window \"" << modal->windowTitle().toStdString() << "\" did not become active";
    if (window)
        action(modal);
}

} // namespace scripted_dialogs_detail

// Drives a real modal window: `action` gets the modal window that the code
// under test opens next (call this just before that code). The window must
// appear within `timeoutMs`, and one still open `timeoutMs` later is closed and
// fails the test, so that a broken test ends instead of hanging.
inline void WhenModalOpens(std::function<void(QWidget*)> action, int timeoutMs = 5000)
{
    QTimer::singleShot(0, [action = std::move(action), timeoutMs] {
        scripted_dialogs_detail::ActOnModal(action, QDeadlineTimer(timeoutMs), timeoutMs);
    });
}

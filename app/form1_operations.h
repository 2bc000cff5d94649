#pragma once

#include "main_window_ops.h"

#include <QString>

class FileDialog;
class QLabel;
class TForm1;

// The main-window operations the engine calls, over Form1's components.
class Form1Operations : public MainWindowOps {
public:
    explicit Form1Operations(TForm1& form) : form_(form) {}

    void SetStatusLine(const std::string& text) override;
    void SetResultLine(const std::string& text) override;
    void SetProgressMax(std::int64_t maximum) override;
    std::int64_t ProgressPosition() const override { return position_; }
    void SetProgressPosition(std::int64_t position) override;
    void RepaintNow() override;
    bool DeleteSourceChecked() const override;
    bool DefaultNameChecked() const override;
    bool NoDeleteConfirmChecked() const override;
    std::string EncryptSourceFileName() const override;
    void SetSaveFileName(SaveDialogId dialog, const std::string& fileName) override;
    std::optional<std::string> RunSaveDialog(SaveDialogId dialog) override;
    bool AgeTypeChosen() const override;

    // Puts into SaveDialog1 the name offered for an encryption of `source`
    // under the type the dialog is set to, and under each type its own, for
    // a change of type in the dialog to follow.
    void OfferEncryptionNames(const std::string& source);
    void ShowError(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void YieldToWindowSystem() override;
    bool StopRequested() const override;

    // The status line's whole text as it was last set.
    const std::string& StatusLine() const { return statusLine_; }
    // How many runs of a save dialog the user has cancelled so far.
    int SaveDialogsCancelled() const { return saveDialogsCancelled_; }

private:
    FileDialog& SaveDialog(SaveDialogId dialog);
    void ShowProgress();

    TForm1& form_;
    // The bar's own range is an int and cannot show an empty bar with a
    // maximum of 0, so the counts live here and the bar shows them.
    std::int64_t maximum_ = 0;
    std::int64_t position_ = 0;
    std::string statusLine_;
    int saveDialogsCancelled_ = 0;
};

// For the life of the scope the pointer is the usual arrow again, over the
// busy cursor of a run: for the questions and dialogs a run shows.
class NormalCursor {
public:
    NormalCursor();
    ~NormalCursor();
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    bool pushed_;
};

// Shows `text` in the label, shortening in the middle, with "…", every line
// that is wider than the label; the shortened lines can then be read whole
// in the label's tooltip (as text, never markup), which is empty when
// everything fits, and a screen reader gets the whole text as the label's
// accessible name (empty when everything fits). The middle
// of a status line is in the file name, so the words before the name and
// the name's extension stay in sight.
void ShowFitted(QLabel& label, const QString& text);

// The engine's texts (UTF-8, any bytes of a name shown as U+FFFD) as the
// window's.
QString ToWindowText(const std::string& text);

#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The save dialogs the engine runs: SaveDialog1 for the container of an
// encryption, SaveDialog2 for the plain file of a decryption.
enum class SaveDialogId { SaveDialog1, SaveDialog2 };

// Everything the engine needs from the main window. Texts are UTF-8, with "\r"
// separating lines; paths are native file-system paths.
class MainWindowOps {
public:
    virtual ~MainWindowOps() = default;

    virtual void SetStatusLine(const std::string& text) = 0; // Label1, two lines
    virtual void SetResultLine(const std::string& text) = 0; // Label2

    // ProgressBar1 counts blocks from 0. Its position always stays within
    // 0..maximum: a larger or negative value is held at the nearest end.
    virtual void SetProgressMax(std::int64_t maximum) = 0;
    virtual std::int64_t ProgressPosition() const = 0;
    virtual void SetProgressPosition(std::int64_t position) = 0;
    void StepProgress() { SetProgressPosition(ProgressPosition() + 1); }

    // Paints the whole window now, before anything else happens.
    virtual void RepaintNow() = 0;

    virtual bool DeleteSourceChecked() const = 0;    // CheckBox3
    virtual bool DefaultNameChecked() const = 0;     // CheckBox4
    virtual bool NoDeleteConfirmChecked() const = 0; // CheckBox5

    virtual std::string EncryptSourceFileName() const = 0; // OpenDialog1's file name

    // The dialog keeps the name set here, or the last one chosen, between uses.
    virtual void SetSaveFileName(SaveDialogId dialog, const std::string& fileName) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> RunSaveDialog(SaveDialogId dialog) = 0;
    // Whether SaveDialog1 is set to the age type: as the user last chose it
    // there, or in an earlier session. Read before the dialog for the name it
    // offers, and after it for the format the user chose.
    virtual bool AgeTypeChosen() const { return false; }

    virtual void ShowError(const std::string& text) = 0;
    // A warning with Yes and No; true for Yes. Escape or closing the box is No.
    virtual bool AskYesNo(const std::string& text) = 0;

    // Serves the window system between blocks: never waits for user input and
    // never lets a second command start.
    virtual void YieldToWindowSystem() = 0;

    // Whether the user asked, during the last yield or before, to stop the
    // run; the engine asks after every block.
    virtual bool StopRequested() const { return false; }
};

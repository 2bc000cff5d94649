#pragma once

#include "file_dialog.h"

#include <QList>
#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class Form1Operations;
class TerminationSignals;

// The main window: the progress area, the encryption options, the three
// command buttons and the menu.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    QWidget* ClientArea;
    QCheckBox* CheckBox1; // hidden: carries the encryption hand-off
    QCheckBox* CheckBox2; // hidden: carries the decryption hand-off
    QGroupBox* GroupBox1;
    QLabel* Label1; // status line
    QLabel* Label2; // result line
    QProgressBar* ProgressBar1;
    QGroupBox* GroupBox2;
    QCheckBox* CheckBox3; // "Удалить исходный файл"
    QCheckBox* CheckBox4; // "Оставить имя по умолчанию"
    QCheckBox* CheckBox5; // "Не подтверждать удаление"
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;

    QMenuBar* MainMenu1;
    QMenu* N1;
    QAction* N3;
    QAction* N4;
    QAction* N7;
    QAction* N8;
    QAction* N5;
    QAction* N6;
    QMenu* N9;
    QAction* N11;
    QAction* N2;
    QAction* N10;

    FileDialog OpenDialog1;
    // Its types: the legacy container, age files (AgeFilterIndex), all files.
    FileDialog SaveDialog1;
    static constexpr int AgeFilterIndex = 1;
    FileDialog OpenDialog2;
    FileDialog SaveDialog2;
    FileDialog OpenDialog3;

    void N3Click();
    void N4Click();
    void N8Click();
    void N6Click();
    void N11Click();
    void N2Click();
    void N10Click();
    void CheckBox1Click();
    void CheckBox2Click();

    // Whether an encryption, decryption or wipe is running.
    bool Busy() const { return busy_; }
    // Whether the user has asked to stop the run that is going, or the last
    // one (until the next starts).
    bool StopRequested() const { return stopRequested_; }

    // Files handed in from outside, dropped on the window or named on the
    // command line: once control is back in the event loop, each is
    // encrypted, or decrypted when its name ends in ".coded" or ".age" or it
    // begins as an age file does, in turn, as if
    // chosen in the open dialog. A file that cannot be read is named in an
    // error box before any password is asked; with several files the status
    // line says which one the dialogs are for. Cancelling a file's password
    // or save dialog skips that file, and the user may skip the rest with it;
    // a stopped run ends the whole batch.
    void OpenFiles(const QList<FilePath>& paths);
    // From OpenFiles until the last of those files is done with.
    bool OpeningFiles() const { return openingFiles_ || !pendingFiles_.isEmpty(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class RunScope;

    void FormCreate();
    void FormClose();
    void LoadSettings();
    void SaveSettings();
    void BuildMenu();
    void BuildClientArea();
    // Folds the accepted password and runs ProcessFile on the dialog's file.
    void HandOff(bool decrypt, const FileDialog& source);
    // Asks for the files to wipe and wipes them (the Delete command).
    void DeleteFiles();
    // Runs one engine operation with the window closed to commands.
    template <typename Operation>
    void RunOperation(Operation operation);
    // Escape or a request to close the window during a run: asks whether to
    // stop it.
    void AskToStop(bool closing);
    // The system or the terminal asks the program to end (a signal): a run
    // stops as on Stop, with no question; every dialog and question up is
    // cancelled; then the window closes as from «Выход», settings saved.
    void EndOnRequest();
    // Greys out (or restores) every command the window offers.
    void SetCommandsEnabled(bool enabled);
    // Whether a drop can start anything now.
    bool TakesDroppedFiles() const;
    void OpenPendingFiles();
    // Shows the dialogs for file `number` of the `count` in the batch and runs
    // it; true when the user turned it down (cancelled its password or save
    // dialog).
    bool OpenQueuedFile(const FilePath& path, int number, int count);
    bool OpenFile(const FilePath& path);

    std::unique_ptr<Form1Operations> operations_;
    std::unique_ptr<TerminationSignals> terminationSignals_;
    bool busy_ = false;
    bool stopRequested_ = false;
    bool askingToStop_ = false;
    bool closeAfterRun_ = false;
    bool openingFiles_ = false;
    bool endRequested_ = false; // EndOnRequest: no more files, no more runs
    QList<FilePath> pendingFiles_;
};

extern TForm1* Form1;

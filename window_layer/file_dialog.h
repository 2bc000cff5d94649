#pragma once

#include "file_path.h"

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

// Open chooses one file, OpenSeveral one or more, Save a destination.
enum class FileDialogKind { Open, OpenSeveral, Save };

// One of the program's file dialogs. It lives as long as its owner and keeps
// the last file name between uses: each run opens on it, and a successful run
// replaces it with the chosen path. Paths are held as the file system's bytes
// (FilePath): the Qt dialog deals in text, and each chosen text is taken back
// to the bytes it stands for (ResolveShownPath).
class FileDialog {
public:
    // `name` identifies the dialog (it becomes the object name of the Qt
    // dialog); an empty `title` keeps Qt's own "Open" or "Save As";
    // `nameFilters` are Qt name filters such as "Все файлы (*)", none for
    // Qt's default; `defaultSuffix`, without the dot, is added to a typed name
    // that has no extension.
    FileDialog(
        FileDialogKind kind, QString name, QString title, QStringList nameFilters = {}, QString defaultSuffix = {});

    FileDialogKind Kind() const { return kind_; }
    bool MultiSelect() const { return kind_ == FileDialogKind::OpenSeveral; }
    const QString& Name() const { return name_; }
    const QString& Title() const { return title_; }
    const QStringList& NameFilters() const { return nameFilters_; }
    const QString& DefaultSuffix() const { return defaultSuffix_; }

    const FilePath& FileName() const { return fileName_; }
    void SetFileName(FilePath fileName) { fileName_ = std::move(fileName); }

    // The name filter the dialog opens on, an index into NameFilters(): the
    // one chosen in the last successful run, unless set since.
    int SelectedFilter() const { return selectedFilter_; }
    void SetSelectedFilter(int filter) { selectedFilter_ = filter; }
    // The suffix added to a typed name without an extension under each name
    // filter, in their order; a filter without one takes DefaultSuffix().
    void SetFilterSuffixes(QStringList suffixes) { filterSuffixes_ = std::move(suffixes); }
    QString SuffixFor(int filter) const;
    // The file name offered under each name filter (the file name's last
    // component, set with it): a user who changes the filter while the name
    // box still holds the name offered under the old one gets the name
    // offered under the new one. Empty: the name stays as it is.
    void SetNamesByFilter(QStringList names) { namesByFilter_ = std::move(names); }
    const QStringList& NamesByFilter() const { return namesByFilter_; }
    // Tooltips of the name filters, in their order, saying what each type is.
    void SetFilterDescriptions(QStringList descriptions) { filterDescriptions_ = std::move(descriptions); }
    const QStringList& FilterDescriptions() const { return filterDescriptions_; }

    // The path a run opens on: the file name, in StartFolder() when it is
    // bare (or empty).
    FilePath OfferedPath() const;

    // Every path chosen in the last successful run, in the order the dialog
    // listed them.
    const QList<FilePath>& Files() const { return files_; }

    // Shows the dialog (through the installed runner) and waits for it. False
    // when the user cancelled; the file name is then left as it was. A chosen
    // name that several files of its folder show as stands for none of them:
    // an error box names it (Texts::AmbiguousName) and the run counts as
    // cancelled.
    bool Execute();

private:
    FileDialogKind kind_;
    QString name_;
    QString title_;
    QStringList nameFilters_;
    QString defaultSuffix_;
    FilePath fileName_;
    QList<FilePath> files_;
    int selectedFilter_ = 0;
    QStringList filterSuffixes_;
    QStringList namesByFilter_;
    QStringList filterDescriptions_;
};

// Shows a file dialog and returns the chosen paths as the dialog shows them,
// or nothing on cancel; on a choice it sets the dialog's SelectedFilter() to
// the name filter the user left it on. What it returns is final: a save dialog asks before it hands back a file
// that is there already (see MayReplace), and a No keeps the user in the
// dialog, so its callers never see a name the user refused.
class FileDialogRunner {
public:
    virtual ~FileDialogRunner() = default;
    virtual std::optional<QStringList> Run(FileDialog& dialog) = 0;
};

// Runs Qt's own widget dialog, modal over the active window. The question
// before replacing a file comes up over the dialog, which stays open on No.
class WidgetFileDialogRunner final : public FileDialogRunner {
public:
    std::optional<QStringList> Run(FileDialog& dialog) override;
};

// The runner FileDialog::Execute uses: the widget runner unless a replacement
// has been installed with SetFileDialogRunner.
FileDialogRunner& FileDialogs();

// Installs a replacement runner (the caller keeps ownership and keeps it alive
// while installed); nullptr restores the widget runner. Returns the
// replacement installed before, or nullptr.
FileDialogRunner* SetFileDialogRunner(FileDialogRunner* replacement);

// The folder a dialog opens in when its file name is bare or empty: the folder
// the last widget dialog was left in, or the one given to RememberFolder since,
// and at first the working directory.
FilePath StartFolder();
void RememberFolder(const FilePath& folder);

// Whether a save dialog opened on `offered` may hand back the path it shows
// as `shownPath`: when the file that path stands for (ResolveShownPath) is
// there already, the user is asked with ReplaceQuestion, in a warning box
// whose default button is No (Messages().AskYesNoDefaultNo), and only Yes
// lets it through. A missing name, a folder, or a name that stands for
// several files (which Execute refuses) needs no question.
bool MayReplace(const QString& shownPath, const FilePath& offered);

// "Файл <name> уже существует.\rЗаменить его?", with the last component of
// `path`.
QString ReplaceQuestion(const QString& path);

// Sets up a Qt file dialog as the given one: Qt's widget dialog without Qt's
// own question before replacing a file (FileDialogWidget asks ours), no
// check that the chosen file or its folder exists, and opened on the
// dialog's current file name.
void ConfigureFileDialog(QFileDialog& qtDialog, const FileDialog& dialog);

// The Qt dialog the widget runner shows, already configured. A dialog for
// several files takes its names from the name box, so that typed names of
// missing files come through next to listed ones; QFileDialog's
// ExistingFiles mode would refuse them. A name that is a folder opens the
// folder and empties the name box. A save dialog asks before replacing a file
// (MayReplace) and stays open on No.
//
// The dialog leaves no trace on disk: QFileDialog would read the folders it
// visited last from Qt's own settings file (QtProject.conf in the user's
// configuration folder) and write them back, with its view settings, when
// it is destroyed. The first FileDialogWidget therefore points Qt's per-user
// QSettings files, for the whole program, at a place where no file can be
// made; the program's own settings do not go through QSettings. On Windows,
// where Qt's settings are in the registry, the runner puts them back as they
// were after the dialog (QtSettingsKept).
class FileDialogWidget final : public QFileDialog {
    Q_OBJECT
public:
    explicit FileDialogWidget(const FileDialog& dialog, QWidget* parent = nullptr);

    // The full paths the dialog stands for at this moment, in the order of
    // the name box.
    QStringList ChosenFiles() const;

    void accept() override;

    // The index of the name filter the dialog shows.
    int SelectedFilterIndex() const;

private:
    // The user chose another name filter: its suffix, and its offered name
    // in place of the old one's.
    void UseFilter(const QString& filter);

    // The names typed into the name box, as full paths in the current folder.
    QStringList NamesInBox() const;
    // Opens `folder`; the name box is emptied when it named that folder.
    void OpenFolder(const QString& folder);

    bool multiSelect_;
    bool save_;
    FilePath offered_;
    QStringList filters_;
    QStringList suffixes_;
    QStringList namesByFilter_;
    int filterShown_ = 0;
};

#include "file_dialog.h"

#include "form_style.h"
#include "message_box.h"
#include "qt_settings_kept.h"
#include "texts.h"
#include "window_frame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace {

FileDialogRunner* installedReplacement = nullptr;

// Names of the parts of Qt's widget file dialog that we adjust.
const QString ListViewName = QStringLiteral("listView");
const QString TreeViewName = QStringLiteral("treeView");
const QString FileNameEditName = QStringLiteral("fileNameEdit");
const QString FileTypeComboName = QStringLiteral("fileTypeCombo");

// A folder path under which nothing can be created: /dev/null is no folder.
const QString NowhereFolder = QStringLiteral("/dev/null");

// Points Qt's per-user settings files at NowhereFolder (see FileDialogWidget):
// reading them finds nothing and writing them fails quietly, so QFileDialog
// neither picks up nor records the folders the user visits. Only the first
// call does anything.
void KeepQtSettingsOffDisk()
{
    static const bool redirected = [] {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, NowhereFolder);
        return true;
    }();
    (void)redirected;
}

// What every Qt file dialog of the program needs before it is made: the
// interface font, and Qt's settings files out of reach. Returns `parent`.
QWidget* BeforeQtDialog(QWidget* parent)
{
    InstallInterfaceFont();
    KeepQtSettingsOffDisk();
    return parent;
}

// The nearest folder at or above `folder` that exists.
QString ExistingFolder(QString folder)
{
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

FilePath& RememberedFolder()
{
    static FilePath folder;
    return folder;
}

// Opens the dialog on its file name: in its folder with its name in the name
// box. When the folder is missing, the dialog opens in the nearest one above
// it and the name box gets the rest of the path, so the name comes back
// unchanged; so does a folder whose name is not UTF-8, which Qt cannot open
// by its text. A bare name, or none, opens in StartFolder().
void PreFill(QFileDialog& qtDialog, const FileDialog& dialog)
{
    const FilePath& fileName = dialog.FileName();
    const FilePath start = StartFolder();
    // A start folder that is there but not under its text has a name that is
    // not UTF-8.
    const bool startOpensByText = QFileInfo(start.Shown()).isDir() || !IsFolder(start);
    if (fileName.IsEmpty() || (!fileName.IsAbsolute() && startOpensByText)) {
        qtDialog.setDirectory(ExistingFolder(start.Shown()));
        if (!fileName.IsEmpty())
            qtDialog.selectFile(fileName.Shown());
        return;
    }
    const QFileInfo info(dialog.OfferedPath().Shown());
    const QString folder = ExistingFolder(info.absolutePath());
    qtDialog.setDirectory(folder);
    qtDialog.selectFile(QDir(folder).relativeFilePath(info.absoluteFilePath()));
}

// Qt's dialog links its two combo boxes to no label, so a screen reader reads
// a path or a filter where the user needs «Перейти к» and «Типы файлов»:
// each gets its label as buddy, which gives the labelled-by relation, and
// the label's words as its name (which Qt reports on Windows; on Linux it
// names a combo box by its text and leaves the rest to the relation).
void NameTheComboBoxes(QFileDialog& qtDialog)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"lookInLabel", "lookInCombo"}, {"fileTypeLabel", "fileTypeCombo"}};
    for (const auto& [labelName, comboName] : pairs) {
        auto* label = qtDialog.findChild<QLabel*>(QLatin1String(labelName));
        auto* combo = qtDialog.findChild<QComboBox*>(QLatin1String(comboName));
        if (!label || !combo)
            continue;
        label->setBuddy(combo);
        QString words = label->text().remove(QLatin1Char('&')).trimmed();
        if (words.endsWith(QLatin1Char(':')))
            words.chop(1);
        combo->setAccessibleName(words);
    }
}

} // namespace

FileDialog::FileDialog(FileDialogKind kind, QString name, QString title, QStringList nameFilters, QString defaultSuffix)
    : kind_(kind),
      name_(std::move(name)),
      title_(std::move(title)),
      nameFilters_(std::move(nameFilters)),
      defaultSuffix_(std::move(defaultSuffix))
{
}

QString FileDialog::SuffixFor(int filter) const
{
    if (filter >= 0 && filter < filterSuffixes_.size() && !filterSuffixes_[filter].isEmpty())
        return filterSuffixes_[filter];
    return defaultSuffix_;
}

FilePath FileDialog::OfferedPath() const
{
    return PathFrom(StartFolder(), fileName_);
}

bool FileDialog::Execute()
{
    // Taken before the run, which moves the start folder.
    const FilePath offered = OfferedPath();
    std::optional<QStringList> chosen = FileDialogs().Run(*this);
    if (!chosen || chosen->isEmpty())
        return false;
    QList<FilePath> files;
    for (const QString& shown : *chosen) {
        ChosenPath path = ResolveShownPath(shown, offered);
        if (!path.ambiguous.isEmpty()) {
            Messages().ShowError(QString::fromStdString(Texts::AmbiguousName(path.ambiguous.toStdString())));
            return false;
        }
        files.append(std::move(path.path));
    }
    files_ = std::move(files);
    fileName_ = files_.front();
    return true;
}

FilePath StartFolder()
{
    return RememberedFolder().IsEmpty() ? WorkingFolder() : RememberedFolder();
}

void RememberFolder(const FilePath& folder)
{
    // "/a/b/" is the folder "/a/b"; a root stays as it is.
    RememberedFolder() = AbsolutePath(folder).WithoutTrailingSeparators();
}

std::optional<QStringList> WidgetFileDialogRunner::Run(FileDialog& dialog)
{
    const QtSettingsKept qtSettings;
    QStringList files;
    {
        FileDialogWidget qtDialog(dialog, QApplication::activeWindow());
        const int result = qtDialog.exec();
        RememberFolder(FilePath::FromText(qtDialog.directory().absolutePath()));
        if (result == QDialog::Accepted) {
            files = qtDialog.ChosenFiles();
            dialog.SetSelectedFilter(qtDialog.SelectedFilterIndex());
        }
    }
    if (files.isEmpty())
        return std::nullopt;
    // The next dialog opens beside the file chosen, which a typed path can
    // put outside the folder the dialog was showing.
    const FilePath chosen = ResolveShownPath(files.front(), dialog.OfferedPath()).path;
    if (!chosen.IsEmpty())
        RememberFolder(chosen.Folder());
    return files;
}

FileDialogRunner& FileDialogs()
{
    static WidgetFileDialogRunner widgetRunner;
    return installedReplacement ? *installedReplacement : widgetRunner;
}

FileDialogRunner* SetFileDialogRunner(FileDialogRunner* replacement)
{
    return std::exchange(installedReplacement, replacement);
}

void ConfigureFileDialog(QFileDialog& qtDialog, const FileDialog& dialog)
{
    // Qt's own dialog everywhere, so that it behaves the same on every
    // desktop; Qt's question before replacing a file is off, as
    // FileDialogWidget asks the program's own.
    qtDialog.setOption(QFileDialog::DontUseNativeDialog, true);
    qtDialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!dialog.Name().isEmpty())
        qtDialog.setObjectName(dialog.Name());

    qtDialog.setAcceptMode(dialog.Kind() == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile passes on a typed name of a missing file (or of a file in a
    // missing folder); the run that uses the name reports it.
    qtDialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.MultiSelect()) {
        // The Existing* modes would refuse missing names, so several files
        // are chosen by widening the selection of the file views instead.
        for (QAbstractItemView* view : qtDialog.findChildren<QAbstractItemView*>()) {
            if (view->objectName() == ListViewName || view->objectName() == TreeViewName)
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }

    // An empty title keeps Qt's "Open" or "Save As".
    if (!dialog.Title().isEmpty())
        qtDialog.setWindowTitle(dialog.Title());
    const QStringList& filters = dialog.NameFilters();
    if (!filters.isEmpty()) {
        qtDialog.setNameFilters(filters);
        const int selected = dialog.SelectedFilter();
        if (selected > 0 && selected < filters.size())
            qtDialog.selectNameFilter(filters[selected]);
        // Each type says what it is, to the pointer and to screen readers.
        if (auto* types = qtDialog.findChild<QComboBox*>(FileTypeComboName)) {
            for (int i = 0; i < dialog.FilterDescriptions().size() && i < types->count(); ++i)
                types->setItemData(i, dialog.FilterDescriptions()[i], Qt::ToolTipRole);
        }
    }
    qtDialog.setDefaultSuffix(dialog.SuffixFor(dialog.SelectedFilter()));
    qtDialog.setSizeGripEnabled(true);
    NameTheComboBoxes(qtDialog);

    PreFill(qtDialog, dialog);
}

bool MayReplace(const QString& shownPath, const FilePath& offered)
{
    const ChosenPath chosen = ResolveShownPath(shownPath, offered);
    if (!chosen.ambiguous.isEmpty())
        return true;
    if (!NameExists(chosen.path) || IsFolder(chosen.path))
        return true;
    return Messages().AskYesNoDefaultNo(ReplaceQuestion(chosen.path.Shown())) == MessageAnswer::Yes;
}

QString ReplaceQuestion(const QString& path)
{
    return QStringLiteral("Файл ") + QFileInfo(path).fileName() + QStringLiteral(" уже существует.\rЗаменить его?");
}

FileDialogWidget::FileDialogWidget(const FileDialog& dialog, QWidget* parent)
    : QFileDialog(BeforeQtDialog(parent)),
      multiSelect_(dialog.MultiSelect()),
      save_(dialog.Kind() == FileDialogKind::Save),
      offered_(dialog.OfferedPath()),
      filters_(dialog.NameFilters()),
      namesByFilter_(dialog.NamesByFilter())
{
    for (int i = 0; i < filters_.size(); ++i)
        suffixes_.append(dialog.SuffixFor(i));
    ConfigureFileDialog(*this, dialog);
    filterShown_ = SelectedFilterIndex();
    connect(this, &QFileDialog::filterSelected, this, &FileDialogWidget::UseFilter);
    // On a small screen the whole dialog, buttons included, is in view.
    FitInAvailableArea(*this);
}

QStringList FileDialogWidget::ChosenFiles() const
{
    if (!multiSelect_)
        return selectedFiles();
    // QFileDialog reports the rows selected in its views and drops typed names
    // that name no row, so read the name box.
    const QStringList names = NamesInBox();
    return names.isEmpty() ? selectedFiles() : names;
}

QStringList FileDialogWidget::NamesInBox() const
{
    // Several names come quoted, "a" "b"; an unquoted text is one name.
    const auto* edit = findChild<QLineEdit*>(FileNameEditName);
    const QString text = edit ? edit->text().trimmed() : QString();
    QStringList names;
    if (text.contains(QLatin1Char('"'))) {
        const QStringList parts = text.split(QLatin1Char('"'));
        for (qsizetype i = 1; i < parts.size(); i += 2) {
            if (!parts[i].isEmpty())
                names << parts[i];
        }
    } else if (!text.isEmpty()) {
        names << text;
    }
    const QDir folder = directory();
    QStringList files;
    for (QString name : names) {
        if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/")))
            name.replace(0, 1, QDir::homePath());
        QString path = QDir::cleanPath(folder.absoluteFilePath(name));
        if (!defaultSuffix().isEmpty() && !QFileInfo(path).isDir() &&
            !QFileInfo(path).fileName().contains(QLatin1Char('.')))
            path += QLatin1Char('.') + defaultSuffix();
        files << path;
    }
    return files;
}

void FileDialogWidget::accept()
{
    // A folder is opened, not chosen: one named in the name box (looked up in
    // the current folder before any default suffix is added to the name), or
    // one selected in the list.
    const QStringList files = ChosenFiles();
    for (const QStringList& paths : {NamesInBox(), files}) {
        for (const QString& path : paths) {
            if (QFileInfo(path).isDir()) {
                OpenFolder(path);
                return;
            }
        }
    }
    if (!multiSelect_ || files.size() < 2) {
        // One name: a save dialog asks before replacing a file and stays open
        // on No; QFileDialog's AnyFile handling then accepts the name,
        // present or not.
        if (save_ && files.size() == 1 && !MayReplace(files.front(), offered_))
            return;
        QFileDialog::accept();
        return;
    }
    // Several names are accepted whether they exist or not.
    emit filesSelected(files);
    QDialog::accept();
}

int FileDialogWidget::SelectedFilterIndex() const
{
    return std::max(0, static_cast<int>(filters_.indexOf(selectedNameFilter())));
}

void FileDialogWidget::UseFilter(const QString& filter)
{
    const int chosen = static_cast<int>(filters_.indexOf(filter));
    if (chosen < 0)
        return;
    const int before = std::exchange(filterShown_, chosen);
    setDefaultSuffix(suffixes_.value(chosen));
    auto* edit = findChild<QLineEdit*>(FileNameEditName);
    if (!edit || before >= namesByFilter_.size() || chosen >= namesByFilter_.size())
        return;
    // The name offered under the old filter, or that name with its
    // extension changed to the new filter's, as Qt's own dialog does: still
    // the program's offer, not a name the user typed.
    const QString offered = namesByFilter_[before];
    const QString text = edit->text();
    const QString stem = QFileInfo(offered).completeBaseName();
    if (text == offered || (QFileInfo(text).completeBaseName() == stem && !suffixes_.value(chosen).isEmpty() &&
                               text == stem + u'.' + suffixes_.value(chosen)))
        edit->setText(namesByFilter_[chosen]);
}

void FileDialogWidget::OpenFolder(const QString& folder)
{
    // QFileDialog would open it too, but leave its name in the name box, and
    // the next Enter would then choose "folder/folder". A file name the user
    // keeps in the box while opening a folder from the list stays.
    const QString opened = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    bool named = false;
    for (const QString& name : NamesInBox())
        named = named || QDir::cleanPath(name) == opened;
    setDirectory(opened);
    if (named) {
        if (auto* edit = findChild<QLineEdit*>(FileNameEditName))
            edit->clear();
    }
}

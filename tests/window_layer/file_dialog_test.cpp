// The file dialogs: how the Qt dialog is set up, the file name a dialog keeps
// between uses, and real runs driven from a timer.
#include "file_dialog.h"
#include "scripted_dialogs.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kAllFiles = QStringLiteral("Все файлы (*)");
const QString kCodedFiles = QStringLiteral("Закод. файлы (*.coded)");

class FileDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Keeps Qt's remembered dialog folders out of the user's settings.
        QStandardPaths::setTestModeEnabled(true);
    }

    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString Path(const QString& name) const { return folder_.filePath(name); }

    void Touch(const QString& name) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir folder_;
};

QLineEdit* NameBox(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Types `text` into the name box of the open dialog and presses Enter.
void TypeAndEnter(QWidget* dialog, const QString& text)
{
    QLineEdit* nameBox = NameBox(dialog);
    ASSERT_NE(nameBox, nullptr);
    nameBox->setFocus();
    nameBox->setText(text);
    QTest::keyClick(nameBox, Qt::Key_Return);
}

struct SetupCase {
    const char* name;
    FileDialog dialog;
    QFileDialog::AcceptMode acceptMode;
    QStringList nameFilters; // empty: Qt's own
    QAbstractItemView::SelectionMode selection;
};

void PrintTo(const SetupCase& c, std::ostream* out) { *out << c.name; }

class FileDialogSetup : public testing::TestWithParam<SetupCase> {};

TEST_P(FileDialogSetup, QtDialogIsConfiguredFromTheOptions)
{
    const SetupCase& c = GetParam();
    QFileDialog qtDialog;
    ConfigureFileDialog(qtDialog, c.dialog);

    QFileDialog plain;
    plain.setAcceptMode(c.acceptMode);
    const QString expectedTitle = c.dialog.Title().isEmpty() ? plain.windowTitle() : c.dialog.Title();
    EXPECT_FALSE(expectedTitle.isEmpty());
    EXPECT_EQ(qtDialog.windowTitle(), expectedTitle);
    EXPECT_EQ(qtDialog.objectName(), c.dialog.Name());
    EXPECT_EQ(qtDialog.acceptMode(), c.acceptMode);
    EXPECT_EQ(qtDialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(qtDialog.nameFilters(), c.nameFilters.isEmpty() ? plain.nameFilters() : c.nameFilters);
    EXPECT_EQ(qtDialog.defaultSuffix(), c.dialog.DefaultSuffix());
    EXPECT_TRUE(qtDialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(qtDialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(qtDialog.isSizeGripEnabled());

    int views = 0;
    for (QAbstractItemView* view : qtDialog.findChildren<QAbstractItemView*>()) {
        if (view->objectName() == QLatin1String("listView")
            || view->objectName() == QLatin1String("treeView")) {
            ++views;
            EXPECT_EQ(view->selectionMode(), c.selection) << view->objectName().toStdString();
        }
    }
    EXPECT_EQ(views, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FileDialogSetup,
    testing::Values(
        SetupCase{"OpenWithFilters",
                  FileDialog(FileDialogKind::Open, "OpenDialog2", "Расшифровать файл",
                             {kCodedFiles, kAllFiles}),
                  QFileDialog::AcceptOpen,
                  {kCodedFiles, kAllFiles},
                  QAbstractItemView::SingleSelection},
        SetupCase{"SaveWithSuffixNoTitle",
                  FileDialog(FileDialogKind::Save, "SaveDialog1", "", {kCodedFiles, kAllFiles},
                             "coded"),
                  QFileDialog::AcceptSave,
                  {kCodedFiles, kAllFiles},
                  QAbstractItemView::SingleSelection},
        SetupCase{"SaveBare",
                  FileDialog(FileDialogKind::Save, "SaveDialog2", ""),
                  QFileDialog::AcceptSave,
                  {},
                  QAbstractItemView::SingleSelection},
        SetupCase{"OpenSeveral",
                  FileDialog(FileDialogKind::OpenSeveral, "OpenDialog3", "Удалить файлы",
                             {kAllFiles}),
                  QFileDialog::AcceptOpen,
                  {kAllFiles},
                  QAbstractItemView::ExtendedSelection}),
    [](const testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

TEST_F(FileDialogTest, OpensOnItsFileNameEvenInAMissingFolder)
{
    Touch("present.txt");
    ASSERT_TRUE(QDir(folder_.path()).mkdir("sub"));
    struct {
        QString fileName;
        QString folder; // where the dialog opens
        QString nameBox;
    } const cases[] = {
        {Path("present.txt"), folder_.path(), "present.txt"},
        {Path("absent.txt"), folder_.path(), "absent.txt"},
        {Path("sub/gone/deeper/absent.txt"), Path("sub"), "gone/deeper/absent.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        FileDialog dialog(FileDialogKind::Open, "OpenDialog1", "Зашифровать файл");
        dialog.SetFileName(c.fileName);
        FileDialogWidget qtDialog(dialog);
        EXPECT_EQ(QDir(qtDialog.directory()).canonicalPath(), QDir(c.folder).canonicalPath());
        ASSERT_NE(NameBox(&qtDialog), nullptr);
        EXPECT_EQ(NameBox(&qtDialog)->text(), c.nameBox);
        EXPECT_EQ(qtDialog.selectedFiles(), QStringList{c.fileName});
    }
}

TEST_F(FileDialogTest, KeepsItsFileNameBetweenRuns)
{
    ScriptedFileDialogs runner;
    FileDialogRunnerOverride useRunner(runner);
    FileDialog dialog(FileDialogKind::Save, "SaveDialog1", "", {kCodedFiles, kAllFiles}, "coded");
    dialog.SetFileName("/data/start.coded");

    runner.Choose("/data/first.coded");
    runner.Cancel();
    runner.Choose("/data/second.coded");

    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/data/first.coded");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/data/first.coded");
    EXPECT_EQ(dialog.Files(), QStringList{"/data/first.coded"});
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/data/second.coded");

    ASSERT_EQ(runner.Runs().size(), 3u);
    const QString heldAtRun[] = {"/data/start.coded", "/data/first.coded", "/data/first.coded"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runner.Runs()[i].dialog, &dialog);
        EXPECT_EQ(runner.Runs()[i].fileName, heldAtRun[i]) << "run " << i;
    }
}

TEST_F(FileDialogTest, RealRunReturnsTypedNameAndOpensOnItNextTime)
{
    FileDialog dialog(FileDialogKind::Save, "SaveDialog1", "", {kCodedFiles, kAllFiles}, "coded");
    dialog.SetFileName(Path("start.coded"));

    // A typed name without extension gets the default one.
    WhenModalOpens([](QWidget* qtDialog) { TypeAndEnter(qtDialog, "secret"); });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), Path("secret.coded"));
    EXPECT_EQ(dialog.Files(), QStringList{Path("secret.coded")});

    // The next run opens on that name; cancelling it changes nothing.
    QStringList offered;
    QString objectName;
    WhenModalOpens([&](QWidget* qtDialog) {
        objectName = qtDialog->objectName();
        offered = static_cast<QFileDialog*>(qtDialog)->selectedFiles();
        QTest::keyClick(qtDialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(objectName, "SaveDialog1");
    EXPECT_EQ(offered, QStringList{Path("secret.coded")});
    EXPECT_EQ(dialog.FileName(), Path("secret.coded"));
}

TEST_F(FileDialogTest, ExistingFileIsReplacedWithoutAQuestion)
{
    Touch("old.coded");
    FileDialog dialog(FileDialogKind::Save, "SaveDialog1", "", {kCodedFiles, kAllFiles}, "coded");
    dialog.SetFileName(Path("old.coded"));
    // Enter on the offered name; a question box would leave the dialog open.
    WhenModalOpens([](QWidget* qtDialog) { QTest::keyClick(NameBox(qtDialog), Qt::Key_Return); });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), Path("old.coded"));
}

TEST_F(FileDialogTest, TypedNamesOfMissingFilesArePassedOn)
{
    Touch("here.txt");
    ASSERT_TRUE(QDir(folder_.path()).mkdir("sub"));
    const FileDialog single(FileDialogKind::Open, "OpenDialog1", "Зашифровать файл", {kAllFiles});
    const FileDialog several(FileDialogKind::OpenSeveral, "OpenDialog3", "Удалить файлы", {kAllFiles});
    struct {
        const char* name;
        FileDialog prototype;
        QString typed;
        QStringList expected;
    } const cases[] = {
        {"single, missing file", single, "gone.txt", {Path("gone.txt")}},
        {"single, missing folder", single, Path("nowhere/gone.txt"), {Path("nowhere/gone.txt")}},
        {"several, one missing", several, "gone.txt", {Path("gone.txt")}},
        {"several, all missing", several, "\"gone-1\" \"gone-2\"", {Path("gone-1"), Path("gone-2")}},
        {"several, mixed", several, "\"here.txt\" \"gone.txt\"", {Path("here.txt"), Path("gone.txt")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialog dialog = c.prototype;
        dialog.SetFileName(Path("start.txt"));
        WhenModalOpens([&c](QWidget* qtDialog) { TypeAndEnter(qtDialog, c.typed); });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.Files(), c.expected);
        EXPECT_EQ(dialog.FileName(), c.expected.front());
    }
}

TEST_F(FileDialogTest, FolderAmongSeveralNamesIsOpenedNotChosen)
{
    ASSERT_TRUE(QDir(folder_.path()).mkdir("sub"));
    FileDialog dialog(FileDialogKind::OpenSeveral, "OpenDialog3", "Удалить файлы", {kAllFiles});
    dialog.SetFileName(Path("start.txt"));

    QString folderAfterFirstEnter;
    WhenModalOpens([&](QWidget* widget) {
        auto* qtDialog = static_cast<QFileDialog*>(widget);
        TypeAndEnter(qtDialog, "\"gone.txt\" \"sub\"");
        ASSERT_TRUE(qtDialog->isVisible());
        folderAfterFirstEnter = qtDialog->directory().absolutePath();
        TypeAndEnter(qtDialog, "\"a\" \"b\"");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(QDir(folderAfterFirstEnter).canonicalPath(), QDir(Path("sub")).canonicalPath());
    EXPECT_EQ(dialog.Files(), (QStringList{Path("sub/a"), Path("sub/b")}));
}

TEST(FileDialogSeam, ReplacementIsUsedUntilRemoved)
{
    ASSERT_NE(dynamic_cast<WidgetFileDialogRunner*>(&FileDialogs()), nullptr);
    ScriptedFileDialogs runner;
    {
        FileDialogRunnerOverride useRunner(runner);
        EXPECT_EQ(&FileDialogs(), &runner);
    }
    EXPECT_NE(dynamic_cast<WidgetFileDialogRunner*>(&FileDialogs()), nullptr);
}

} // namespace

// The file dialogs: how the Qt dialog is set up, the file name a dialog keeps
// between uses, and real runs driven from a timer.
#include "child_process.h"
#include "file_dialog.h"
#include "scripted_dialogs.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// Name filters in Qt's form: a label, then the patterns in brackets. The setup test compares the
// whole string with what the Qt dialog reports, so the label counts as much as the pattern.
const QString AllFiles = QStringLiteral("Все файлы (*)");
const QString CodedFiles = QStringLiteral("Закод. файлы (*.coded)");

// Gives each test a temporary folder of its own, because gtest builds a new fixture object per
// test. The remembered start folder is not part of it: that is shared by the whole process, so a
// test that opens a dialog on a bare name has to call RememberFolder first.
class FileDialogTest : public testing::Test {
protected:
    // gtest calls this once, before the first test of the suite. The switch is process-wide and is
    // not turned back here.
    static void SetUpTestSuite()
    {
        // Keeps Qt's remembered dialog folders out of the user's settings.
        QStandardPaths::setTestModeEnabled(true);
    }

    // A fatal failure in SetUp keeps the test body from running, so no test builds paths on a
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString Path(const QString& name) const { return folder_.filePath(name); }

    // Opening for writing creates the file empty, or empties one that is there. A failed ASSERT
    // leaves only this helper: the test is marked failed but carries on.
    void Touch(const QString& name) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir folder_;
};

// Finds the edit by the object name Qt's widget dialog gives it. The result is null when there is
// no such child, so check it before use.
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
    // setText replaces whatever the dialog offered. It does not emit textEdited, unlike real
    // typing, so a test about names typed by the user needs QTest::keyClicks instead.
    nameBox->setText(text);
    // The key is handled before keyClick returns, including any question asked on the way. Callers
    // can therefore look at the dialog's state on their very next line.
    QTest::keyClick(nameBox, Qt::Key_Return);
}

// One row of the setup test: the options going in and the state the Qt dialog must then have. An
// empty title or filter list means that Qt's own value is expected.
struct SetupCase {
    const char* name;
    FileDialog dialog;
    QFileDialog::AcceptMode acceptMode;
    QStringList nameFilters; // empty: Qt's own
    QAbstractItemView::SelectionMode selection;
};

// gtest finds this by argument lookup and prints the case's name in failures, instead of a dump of
// the object's bytes.
void PrintTo(const SetupCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileDialogSetup : public testing::TestWithParam<SetupCase> {};

TEST_P(FileDialogSetup, QtDialogIsConfiguredFromTheOptions)
{
    const SetupCase& c = GetParam();
    QFileDialog qtDialog;
    ConfigureFileDialog(qtDialog, c.dialog);

    // An untouched Qt dialog in the same accept mode supplies the expected title and filters where
    // the options leave them empty. That way no Qt text, which may be translated, is written into
    // the test. SaveBare takes both from here.
    QFileDialog plain;
    plain.setAcceptMode(c.acceptMode);
    const QString expectedTitle = c.dialog.Title().isEmpty() ? plain.windowTitle() : c.dialog.Title();
    // Two empty titles would compare equal and prove nothing.
    EXPECT_FALSE(expectedTitle.isEmpty());
    EXPECT_EQ(qtDialog.windowTitle(), expectedTitle);
    EXPECT_EQ(qtDialog.objectName(), c.dialog.Name());
    EXPECT_EQ(qtDialog.acceptMode(), c.acceptMode);
    // AnyFile is expected for every kind, since names of files that do not exist must be accepted.
    // Choosing several files shows in the selection mode of the views, checked below, and not in
    // the file mode.
    EXPECT_EQ(qtDialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(qtDialog.nameFilters(), c.nameFilters.isEmpty() ? plain.nameFilters() : c.nameFilters);
    EXPECT_EQ(qtDialog.defaultSuffix(), c.dialog.DefaultSuffix());
    EXPECT_TRUE(qtDialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(qtDialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(qtDialog.isSizeGripEnabled());

    // Counts the views that were really checked. Without the count, a renamed view would make the
    // loop skip its check and the test would still pass.
    int views = 0;
    for (QAbstractItemView* view : qtDialog.findChildren<QAbstractItemView*>()) {
        if (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView")) {
            ++views;
            EXPECT_EQ(view->selectionMode(), c.selection) << view->objectName().toStdString();
        }
    }
    EXPECT_EQ(views, 2);
}

// The lambda at the end turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, FileDialogSetup,
    testing::Values(SetupCase{"OpenWithFilters",
                        FileDialog(FileDialogKind::Open, "OpenDialog2", "Расшифровать файл", {CodedFiles, AllFiles}),
                        QFileDialog::AcceptOpen, {CodedFiles, AllFiles}, QAbstractItemView::SingleSelection},
        SetupCase{"SaveWithSuffixNoTitle",
            FileDialog(FileDialogKind::Save, "SaveDialog1", "", {CodedFiles, AllFiles}, "coded"),
            QFileDialog::AcceptSave, {CodedFiles, AllFiles}, QAbstractItemView::SingleSelection},
        SetupCase{"SaveBare", FileDialog(FileDialogKind::Save, "SaveDialog2", ""), QFileDialog::AcceptSave, {},
            QAbstractItemView::SingleSelection},
        SetupCase{"OpenSeveral", FileDialog(FileDialogKind::OpenSeveral, "OpenDialog3", "Удалить файлы", {AllFiles}),
            QFileDialog::AcceptOpen, {AllFiles}, QAbstractItemView::ExtendedSelection}),
    [](const testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

// The dialog opens in the nearest folder that exists, and the rest of the path stays in the name
// box. For sub/gone/deeper/absent.txt that is the folder "sub" with "gone/deeper/absent.txt" in
// the box, and the two together still select the full path.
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
        dialog.SetFileName(FilePath::FromText(c.fileName));
        // The widget is built but never run, so the checks see what construction alone sets up.
        FileDialogWidget qtDialog(dialog);
        // Both sides are made canonical because the temporary folder may be reached through a
        // symbolic link. canonicalPath is empty for a missing folder, so the expected folder must
        // exist.
        EXPECT_EQ(QDir(qtDialog.directory()).canonicalPath(), QDir(c.folder).canonicalPath());
        ASSERT_NE(NameBox(&qtDialog), nullptr);
        EXPECT_EQ(NameBox(&qtDialog)->text(), c.nameBox);
        EXPECT_EQ(qtDialog.selectedFiles(), QStringList{c.fileName});
    }
}

TEST_F(FileDialogTest, ABareNameOpensWhereTheLastDialogWasLeft)
{
    ASSERT_TRUE(QDir(folder_.path()).mkdir("inbox"));
    ASSERT_TRUE(QDir(folder_.path()).mkdir("other"));
    // Taken only after mkdir, since the canonical path of a folder that is not there yet would be
    // empty.
    const QString inbox = QDir(Path("inbox")).canonicalPath();
    const QString other = QDir(Path("other")).canonicalPath();

    // A folder handed over from outside, then a folder gone since, which
    // opens at the nearest one above it.
    const struct {
        QString remembered;
        QString fileName;
        QString opensIn;
    } cases[] = {
        {inbox, "letter.txt", inbox},
        {inbox, "", inbox},
        {Path("inbox/gone/deeper"), "letter.txt", inbox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.remembered + " " + c.fileName).toStdString());
        // Sets the shared start folder anew for each case, so that none depends on where the
        // previous one left it.
        RememberFolder(FilePath::FromText(c.remembered));
        FileDialog dialog(FileDialogKind::Save, "SaveDialog2", "");
        dialog.SetFileName(FilePath::FromText(c.fileName));
        FileDialogWidget qtDialog(dialog);
        EXPECT_EQ(QDir(qtDialog.directory()).canonicalPath(), c.opensIn);
        EXPECT_EQ(NameBox(&qtDialog)->text(), c.fileName);
    }

    // A real run left in another folder, even cancelled, moves the start
    // there, as it moves Qt's own last folder.
    RememberFolder(FilePath::FromText(inbox));
    FileDialog dialog(FileDialogKind::Open, "OpenDialog2", "Расшифровать файл");
    // The action runs from a timer inside Execute's modal loop, so it has to be set up before
    // Execute is called. Capturing locals by reference works because Execute returns before they
    // go out of scope.
    WhenModalOpens([&](QWidget* widget) {
        static_cast<QFileDialog*>(widget)->setDirectory(other);
        QTest::keyClick(widget, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(QDir(StartFolder().Shown()).canonicalPath(), other);

    // A file chosen by its full path, typed in a dialog that shows another
    // folder: the next dialog opens beside the file.
    Touch("inbox/letter.coded");
    // The cancelled run left the dialog without a file name, so this run opens in the remembered
    // folder, `other`. The file typed is in `inbox`, and only the chosen path can move the start
    // there.
    RememberFolder(FilePath::FromText(other));
    WhenModalOpens([&](QWidget* widget) { TypeAndEnter(widget, inbox + "/letter.coded"); });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(QDir(StartFolder().Shown()).canonicalPath(), inbox);
}

TEST_F(FileDialogTest, KeepsItsFileNameBetweenRuns)
{
    ScriptedFileDialogs runner;
    // Declared after the runner so that it is destroyed first: the previous runner is back in
    // place before the scripted one goes away.
    FileDialogRunnerOverride useRunner(runner);
    FileDialog dialog(FileDialogKind::Save, "SaveDialog1", "", {CodedFiles, AllFiles}, "coded");
    dialog.SetFileName(FilePath("/data/start.coded"));

    // Answers are taken in order, one per Execute. The paths need not exist: AskBeforeReplacing is
    // off, so the runner returns each choice without asking about the file.
    runner.Choose("/data/first.coded");
    runner.Cancel();
    runner.Choose("/data/second.coded");

    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), FilePath("/data/first.coded"));
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), FilePath("/data/first.coded"));
    EXPECT_EQ(dialog.Files(), PathsOf({"/data/first.coded"}));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), FilePath("/data/second.coded"));

    // Must be fatal, as the loop below indexes three runs.
    ASSERT_EQ(runner.Runs().size(), 3u);
    // The name held when each run began. The second run opens on the first choice, and so does the
    // third, because the cancel in between changed nothing.
    const QString heldAtRun[] = {"/data/start.coded", "/data/first.coded", "/data/first.coded"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runner.Runs()[i].dialog, &dialog);
        EXPECT_EQ(runner.Runs()[i].fileName, heldAtRun[i]) << "run " << i;
    }
}

TEST_F(FileDialogTest, RealRunReturnsTypedNameAndOpensOnItNextTime)
{
    FileDialog dialog(FileDialogKind::Save, "SaveDialog1", "", {CodedFiles, AllFiles}, "coded");
    dialog.SetFileName(FilePath::FromText(Path("start.coded")));

    // A typed name without extension gets the default one.
    WhenModalOpens([](QWidget* qtDialog) { TypeAndEnter(qtDialog, "secret"); });
    // The suffix is added before the name is stored: "secret" with the default suffix "coded"
    // comes back as secret.coded in the folder the dialog was on.
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), FilePath::FromText(Path("secret.coded")));
    EXPECT_EQ(dialog.Files(), PathsOf({Path("secret.coded")}));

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
    // The dialog offers the full path with the suffix, which is the stored name and not the text
    // that was typed.
    EXPECT_EQ(offered, QStringList{Path("secret.coded")});
    EXPECT_EQ(dialog.FileName(), FilePath::FromText(Path("secret.coded")));
}

TEST_F(FileDialogTest, AnotherTypeBringsItsOwnOfferedNameAndSuffixAndIsKept)
{
    const QString AgeFiles = QStringLiteral("age (*.age)");
    FileDialog dialog(FileDialogKind::Save, "SaveDialog1", "", {CodedFiles, AgeFiles, AllFiles}, "coded");
    // The suffixes and the names below run parallel to the filter list: index 1 is the age type,
    // with the suffix "age" and the name "отчёт.txt.age". The all-files type at index 2 repeats
    // the values of index 0.
    dialog.SetFilterSuffixes({"coded", "age", "coded"});
    dialog.SetFileName(FilePath::FromText(Path("отчёт.coded")));
    dialog.SetNamesByFilter({"отчёт.coded", "отчёт.txt.age", "отчёт.coded"});

    // The offered name follows the type chosen, and back.
    const auto choose = [](QWidget* qtDialog, int type) {
        auto* types = qtDialog->findChild<QComboBox*>("fileTypeCombo");
        // A failed ASSERT leaves only this lambda, so the code that called it goes on.
        ASSERT_NE(types, nullptr);
        // As a click on an item does: both signals, in this order.
        types->setCurrentIndex(type);
        // Qt sends the activated signals only for a user's choice, not for setCurrentIndex, so
        // they are sent by hand here.
        emit types->activated(type);
        emit types->textActivated(types->itemText(type));
    };
    QStringList shown;
    WhenModalOpens([&](QWidget* qtDialog) {
        auto* name = qtDialog->findChild<QLineEdit*>("fileNameEdit");
        choose(qtDialog, 1);
        shown << name->text();
        choose(qtDialog, 0);
        shown << name->text();
        choose(qtDialog, 1);
        shown << name->text();
        QTest::keyClick(qtDialog, Qt::Key_Return);
    });
    ASSERT_TRUE(dialog.Execute());
    // Types 1, 0 and 1 were chosen in turn without touching the name, so the box shows the age
    // name, the coded name and the age name again. Enter then accepts the last one.
    EXPECT_EQ(shown, (QStringList{"отчёт.txt.age", "отчёт.coded", "отчёт.txt.age"}));
    EXPECT_EQ(dialog.FileName(), FilePath::FromText(Path("отчёт.txt.age")));
    EXPECT_EQ(dialog.SelectedFilter(), 1);

    // The next run opens on that type; a typed name without an extension
    // gets its suffix, and a name the user typed is not replaced.
    int opened = -1;
    WhenModalOpens([&](QWidget* qtDialog) {
        opened = static_cast<int>(qtDialog->findChild<QComboBox*>("fileTypeCombo")->currentIndex());
        auto* name = qtDialog->findChild<QLineEdit*>("fileNameEdit");
        name->clear();
        // Sent as key presses, so that the line edit reports an edit by the user, which setText
        // would not do.
        QTest::keyClicks(name, "mine");
        // The dialog is already on type 1, so going to 2 and back makes two real changes of type,
        // either of which could have replaced the name. It ends on type 1, which is why "mine"
        // becomes mine.age.
        choose(qtDialog, 2);
        choose(qtDialog, 1);
        EXPECT_EQ(name->text(), "mine");
        QTest::keyClick(qtDialog, Qt::Key_Return);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dialog.FileName(), FilePath::FromText(Path("mine.age")));
}

// A screen reader reads the two combo boxes by their labels (the labelled-by
// relation; on Windows their names too), not as a path and a filter.
TEST_F(FileDialogTest, TheComboBoxesAreNamedAndLabelledByTheirLabels)
{
    FileDialog dialog(FileDialogKind::Save, "SaveDialog1", "", {CodedFiles, AllFiles}, "coded");
    FileDialogWidget qtDialog(dialog);
    for (const auto& [labelName, comboName] :
        {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"}}) {
        SCOPED_TRACE(comboName);
        auto* label = qtDialog.findChild<QLabel*>(labelName);
        auto* combo = qtDialog.findChild<QComboBox*>(comboName);
        ASSERT_TRUE(label && combo);
        // The buddy also receives the focus when the label's shortcut is pressed.
        EXPECT_EQ(label->buddy(), combo);
        // Qt keeps and owns the interface, so it is not deleted here.
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(combo);
        ASSERT_NE(box, nullptr);
#ifdef _WIN32
        // Elsewhere Qt names a combo box by its text by design, and a screen
        // reader takes the label from the relation.
        QString words = label->text().remove(u'&');
        // Drops the last character, the colon that ends the label. With the shortcut mark removed
        // above, "&Type:" would become "Type".
        words.chop(1);
        EXPECT_EQ(box->text(QAccessible::Name), words);
#endif
        bool labelled = false;
        // Asks for the objects that label this box. There may be several relations, and one that
        // points at the label is enough.
        for (const auto& [other, relation] : box->relations(QAccessible::Label))
            labelled = labelled || other->object() == label;
        EXPECT_TRUE(labelled) << "labelled by its label";
    }
}

TEST_F(FileDialogTest, ExistingFileIsReplacedOnlyAfterYes)
{
    Touch("old.coded");
    // Compared to the character, including the carriage return between the lines. The question
    // names the file without its folder.
    const QString question = QStringLiteral("Файл old.coded уже существует.\rЗаменить его?");
    const struct {
        const char* name;
        QString typed; // pressed Enter on, then answered
        // Ok is no possible answer to this question, so it marks the case in which none may be
        // asked.
        MessageAnswer answer;
        QStringList result; // nothing: No, the dialog stays open
    } cases[] = {
        {"the offered name, Yes", "old.coded", MessageAnswer::Yes, {Path("old.coded")}},
        {"the default suffix added, Yes", "old", MessageAnswer::Yes, {Path("old.coded")}},
        {"No", "old.coded", MessageAnswer::No, {}},
        {"a new name, no question", "new", MessageAnswer::Ok, {Path("new.coded")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so neither answers nor shown boxes carry over. Its destructor fails
        // the test if a scripted answer was never asked for.
        ScriptedMessageBoxes boxes;
        MessageBoxesOverride useBoxes(boxes);
        if (c.answer != MessageAnswer::Ok)
            boxes.Answer(c.answer);
        FileDialog dialog(FileDialogKind::Save, "SaveDialog1", "", {CodedFiles, AllFiles}, "coded");
        dialog.SetFileName(FilePath::FromText(Path("start.coded")));
        bool openAfterNo = false;
        QString nameAfterNo;
        WhenModalOpens([&](QWidget* qtDialog) {
            // The scripted box answers without opening a window, so on return the dialog has
            // either accepted the name or come back from the No.
            TypeAndEnter(qtDialog, c.typed);
            if (!c.result.isEmpty())
                return;
            // Back in the dialog, on the same name; Qt asks nothing either.
            openAfterNo = qtDialog->isVisible() && QApplication::activeModalWidget() == qtDialog;
            nameAfterNo = NameBox(qtDialog)->text();
            // After a No the dialog is still running, and Execute returns only once it is closed.
            // Without this key the time limit in WhenModalOpens would close it and fail the test.
            QTest::keyClick(qtDialog, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.Execute(), !c.result.isEmpty());
        if (c.result.isEmpty()) {
            EXPECT_TRUE(openAfterNo);
            EXPECT_EQ(nameAfterNo, c.typed);
            // A refused name must not stay behind in the dialog's file name.
            EXPECT_EQ(dialog.FileName(), FilePath::FromText(Path("start.coded")));
        } else {
            EXPECT_EQ(dialog.Files(), PathsOf(c.result));
        }
        // The kind of box is compared too, so a question whose default button is not No would fail
        // here. Typing "old" must also lead to the question about old.coded, which shows that the
        // suffix is added before the file is looked for.
        const std::vector<ShownBox> asked = c.answer == MessageAnswer::Ok
                                                ? std::vector<ShownBox>{}
                                                : std::vector<ShownBox>{{BoxKind::YesNoDefaultNo, question}};
        EXPECT_EQ(boxes.Shown(), asked);
    }
}

TEST_F(FileDialogTest, OnlySaveDialogsAskBeforeReplacing)
{
    Touch("old.txt");
    ScriptedMessageBoxes boxes;
    MessageBoxesOverride useBoxes(boxes);
    for (FileDialogKind kind : {FileDialogKind::Open, FileDialogKind::OpenSeveral}) {
        FileDialog dialog(kind, "OpenDialog", "Открыть", {AllFiles});
        dialog.SetFileName(FilePath::FromText(Path("start.txt")));
        WhenModalOpens([](QWidget* qtDialog) { TypeAndEnter(qtDialog, "old.txt"); });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.Files(), PathsOf({Path("old.txt")}));
    }
    // No answer was scripted, so a question would fail the test when asked as well as here.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(FileDialogTest, TypedFolderIsOpenedAndLeavesTheNameBox)
{
    ASSERT_TRUE(QDir(folder_.path()).mkdir("sub"));
    const struct {
        const char* name;
        FileDialog dialog;
        QString typedFolder;
        QString chosen; // typed in the folder afterwards: "x"
    } cases[] = {
        {"open", FileDialog(FileDialogKind::Open, "OpenDialog1", "Зашифровать файл", {AllFiles}), "sub", "sub/x"},
        {"several", FileDialog(FileDialogKind::OpenSeveral, "OpenDialog3", "Удалить файлы", {AllFiles}), "sub",
            "sub/x"},
        {"save", FileDialog(FileDialogKind::Save, "SaveDialog2", ""), "sub", "sub/x"},
        {"save with a default suffix", FileDialog(FileDialogKind::Save, "SaveDialog1", "", {CodedFiles}, "coded"),
            "sub", "sub/x.coded"},
        {"full path", FileDialog(FileDialogKind::Save, "SaveDialog2", ""), Path("sub"), "sub/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the cases are const while setting the name and running the dialog change
        // it.
        FileDialog dialog = c.dialog;
        dialog.SetFileName(FilePath::FromText(Path("start")));
        QString folder;
        // A value the dialog would not give, so the check for an empty box cannot pass when the
        // action never read it.
        QString nameBox = "not read";
        bool openAfterSecondEnter = false;
        WhenModalOpens([&](QWidget* widget) {
            auto* qtDialog = static_cast<QFileDialog*>(widget);
            // Enter on a folder's name goes into the folder and does not end the dialog. This
            // holds with a default suffix too: "sub" is still taken as the folder, and only the
            // later "x" becomes x.coded.
            TypeAndEnter(qtDialog, c.typedFolder);
            folder = qtDialog->directory().absolutePath();
            nameBox = NameBox(qtDialog)->text();
            // Enter on the emptied box chooses nothing.
            QTest::keyClick(NameBox(qtDialog), Qt::Key_Return);
            openAfterSecondEnter = qtDialog->isVisible();
            TypeAndEnter(qtDialog, "x");
        });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(QDir(folder).canonicalPath(), QDir(Path("sub")).canonicalPath());
        EXPECT_EQ(nameBox, "");
        EXPECT_TRUE(openAfterSecondEnter);
        EXPECT_EQ(dialog.Files(), PathsOf({Path(c.chosen)}));
    }
}

TEST_F(FileDialogTest, FolderOpenedFromTheListKeepsTheNameInTheBox)
{
    ASSERT_TRUE(QDir(folder_.path()).mkdir("sub"));
    FileDialog dialog(FileDialogKind::Save, "SaveDialog1", "", {CodedFiles}, "coded");
    dialog.SetFileName(FilePath::FromText(Path("report.coded")));
    WhenModalOpens([&](QWidget* widget) {
        auto* qtDialog = static_cast<QFileDialog*>(widget);
        auto* list = qtDialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        // On failure this leaves only the action. The dialog stays open until the time limit of
        // WhenModalOpens closes it, and the check of Execute below then ends the test.
        ASSERT_NE(list, nullptr);
        auto* model = qtDialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex sub = model->index(Path("sub"));
        ASSERT_TRUE(sub.isValid());
        // The index comes straight from the file system model, which works only while the list
        // shows that model with no proxy in between. Selecting the folder does not open it yet;
        // the Enter that follows does.
        list->selectionModel()->select(sub, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::keyClick(NameBox(qtDialog), Qt::Key_Return);
        EXPECT_EQ(QDir(qtDialog->directory()).canonicalPath(), QDir(Path("sub")).canonicalPath());
        // The second Enter accepts what the box still holds. The result sub/report.coded proves
        // that the name survived the change of folder.
        QTest::keyClick(NameBox(qtDialog), Qt::Key_Return);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Files(), PathsOf({Path("sub/report.coded")}));
}

TEST_F(FileDialogTest, TypedNamesOfMissingFilesArePassedOn)
{
    Touch("here.txt");
    ASSERT_TRUE(QDir(folder_.path()).mkdir("sub"));
    const FileDialog single(FileDialogKind::Open, "OpenDialog1", "Зашифровать файл", {AllFiles});
    const FileDialog several(FileDialogKind::OpenSeveral, "OpenDialog3", "Удалить файлы", {AllFiles});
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
    // Several names are typed in quotes with spaces between them, and they must come back in the
    // order typed, whether or not the files exist. The first of them becomes the dialog's file
    // name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialog dialog = c.prototype;
        dialog.SetFileName(FilePath::FromText(Path("start.txt")));
        WhenModalOpens([&c](QWidget* qtDialog) { TypeAndEnter(qtDialog, c.typed); });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.Files(), PathsOf(c.expected));
        EXPECT_EQ(dialog.FileName(), FilePath::FromText(c.expected.front()));
    }
}

TEST_F(FileDialogTest, FolderAmongSeveralNamesIsOpenedNotChosen)
{
    ASSERT_TRUE(QDir(folder_.path()).mkdir("sub"));
    FileDialog dialog(FileDialogKind::OpenSeveral, "OpenDialog3", "Удалить файлы", {AllFiles});
    dialog.SetFileName(FilePath::FromText(Path("start.txt")));

    QString folderAfterFirstEnter;
    WhenModalOpens([&](QWidget* widget) {
        auto* qtDialog = static_cast<QFileDialog*>(widget);
        TypeAndEnter(qtDialog, "\"gone.txt\" \"sub\"");
        // The folder wins over the other name: "gone.txt" is not returned, and the dialog stays
        // open, now in "sub". The second pair of names is therefore found there.
        ASSERT_TRUE(qtDialog->isVisible());
        folderAfterFirstEnter = qtDialog->directory().absolutePath();
        TypeAndEnter(qtDialog, "\"a\" \"b\"");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(QDir(folderAfterFirstEnter).canonicalPath(), QDir(Path("sub")).canonicalPath());
    EXPECT_EQ(dialog.Files(), PathsOf(QStringList{Path("sub/a"), Path("sub/b")}));
}

TEST(FileDialogSeam, ReplacementIsUsedUntilRemoved)
{
    // The cast gives null for any other runner, so this also fails if an earlier test left its
    // replacement in place.
    ASSERT_NE(dynamic_cast<WidgetFileDialogRunner*>(&FileDialogs()), nullptr);
    ScriptedFileDialogs runner;
    {
        FileDialogRunnerOverride useRunner(runner);
        EXPECT_EQ(&FileDialogs(), &runner);
    }
    EXPECT_NE(dynamic_cast<WidgetFileDialogRunner*>(&FileDialogs()), nullptr);
}

} // namespace

namespace {

// Qt's own dialog, visiting `work` and its folder "sub", then destroyed.
void VisitWithQtsOwnDialog(const QTemporaryDir& work)
{
    QFileDialog qtDialog;
    // Qt's widget dialog is the one that records the folders visited, so the platform's own must
    // not take its place.
    qtDialog.setOption(QFileDialog::DontUseNativeDialog);
    qtDialog.setDirectory(work.path());
    // Changing the folder counts as a visit even though the dialog is never shown. The name "sub"
    // is what the registry check looks for.
    qtDialog.setDirectory(work.filePath("sub"));
}

// The program's save dialog, opened in `work`, going into "sub" and choosing
// the name "x" there, as typed.
void SaveIntoSubfolder(const QTemporaryDir& work)
{
    FileDialog dialog(FileDialogKind::Save, "SaveDialog2", "");
    dialog.SetFileName(FilePath::FromText(work.filePath("start")));
    WhenModalOpens([](QWidget* qtDialog) {
        // The first Enter opens the folder, the second chooses the name in it. The dialog has no
        // default suffix, so "x" stays as typed.
        TypeAndEnter(qtDialog, "sub");
        TypeAndEnter(qtDialog, "x");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), FilePath::FromText(work.filePath("sub/x")));
}

} // namespace

#ifdef _WIN32

namespace {

// Lies under the key that QtRegistrySettings reads, so values planted here appear in its lines.
const QString QtDialogGroup = QStringLiteral("HKEY_CURRENT_USER\\Software\\QtProject\\OrganizationDefaults");

// Everything under Qt's own settings key, as "path=value" lines.
QStringList QtRegistrySettings()
{
    QSettings settings(QStringLiteral("HKEY_CURRENT_USER\\Software\\QtProject"), QSettings::NativeFormat);
    QStringList lines;
    // allKeys also goes into the groups below, so each line carries the path within the key.
    for (const QString& key : settings.allKeys())
        lines << key + QLatin1Char('=') + settings.value(key).toString();
    return lines;
}

// On Windows Qt's settings are the registry: Qt's own dialog writes there
// when it is destroyed, and the program's puts back what was there, or
// nothing.
TEST(FileDialogTrace, OnlyQtsOwnDialogWritesQtSettings)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid() && QDir(work.path()).mkdir("sub"));
    // Each part of the test has to start without the key, or lines left by the part before would
    // count as written by this one.
    const auto clear = [] {
        QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat).remove("QtProject");
    };

    clear();
    VisitWithQtsOwnDialog(work);
    EXPECT_TRUE(QtRegistrySettings().join(' ').contains("sub")) << "Qt's dialog wrote nothing the check sees";

    clear();
    SaveIntoSubfolder(work);
    // Checked first: QSettings makes the key it is opened on.
    EXPECT_FALSE(QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
                     .childGroups()
                     .contains("QtProject"));
    EXPECT_EQ(QtRegistrySettings(), QStringList());

    // Another program's settings stay as they were, to the value.
    clear();
    {
        // The inner scope ends this object's life before the values are read back, and its
        // destructor writes out anything still pending.
        QSettings earlier(QtDialogGroup, QSettings::NativeFormat);
        earlier.setValue("FileDialog/lastVisited", "file:///C:/srv");
        // One entry only: QVariant turns a string list into text just when it holds exactly one
        // item, and longer lists would all read as empty in the comparison.
        earlier.setValue("FileDialog/history", QStringList{"file:///C:/srv"});
        // Has nothing to do with file dialogs, so it shows that unrelated settings are left alone
        // too.
        earlier.setValue("Other/kept", 7);
    }
    const QStringList before = QtRegistrySettings();
    SaveIntoSubfolder(work);
    EXPECT_EQ(QtRegistrySettings(), before);
    clear();
}

} // namespace

#else

namespace {

// The files under `folder` with their contents, paths relative to it.
std::map<QString, QString> FilesUnder(const QString& folder)
{
    std::map<QString, QString> files;
    // Hidden files are included so that one written under a dotted name is noticed as well.
    // Folders on their own do not appear.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // Keyed by relative path with the contents as value, so comparing two maps shows a file
        // added, removed or changed.
        files[QDir(folder).relativeFilePath(path)] = QString::fromUtf8(file.readAll());
    }
    return files;
}

// Qt's widget file dialog records the folders it visited in QtProject.conf,
// in the user's configuration folder, when it is destroyed. Each run here is
// a fresh program with its own configuration folder; Qt's own dialog shows
// that the check sees what is written.
TEST(FileDialogTrace, OnlyQtsOwnDialogWritesQtSettings)
{
    // The same test body runs in both processes, and this has to come first: a child that went
    // past it would start children of its own.
    const QString role = ChildRole();
    if (!role.isEmpty()) {
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid() && QDir(work.path()).mkdir("sub"));
        if (role == "qt")
            VisitWithQtsOwnDialog(work);
        else
            SaveIntoSubfolder(work);
        // The child only makes the visit. The parent inspects the folder once the child has ended.
        return;
    }

    const QByteArray earlier = "[FileDialog]\nlastVisited=file:///srv\nhistory=file:///srv\n";
    // The first case proves that a write would be noticed. The other two expect the program's
    // dialog to create no file where there was none and to leave an existing one as it was.
    const struct {
        const char* role;
        bool settingsThere; // QtProject.conf holds `earlier` beforehand
        bool written;
    } cases[] = {
        {"qt", false, true},
        {"program", false, false},
        {"program", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.role) + (c.settingsThere ? ", settings there" : ""));
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        const QString settings = config.filePath("QtProject.conf");
        if (c.settingsThere) {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        const auto before = FilesUnder(config.path());
        QProcessEnvironment environment;
        // Only this variable is added; the child inherits the rest of the environment. It must be
        // set before the child starts, so that Qt finds it on its first look.
        environment.insert("XDG_CONFIG_HOME", config.path());
        // Returns only after the child has exited, so its dialog has been destroyed and anything
        // it wrote is on disk.
        ASSERT_TRUE(PassesInChild(c.role, environment));
        if (c.written) {
            // The comparison shows that something was written, and the next line that it went into
            // the expected file.
            EXPECT_NE(FilesUnder(config.path()), before);
            EXPECT_TRUE(QFile::exists(settings));
        } else {
            EXPECT_EQ(FilesUnder(config.path()), before);
        }
    }
}

} // namespace

#endif

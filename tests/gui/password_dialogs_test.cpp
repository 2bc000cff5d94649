/*
 * Exercises the two password dialogs, Form2 with two boxes for encryption and Form3 with one for
 * decryption, from typing to the hand-off that starts the work. A modal dialog blocks its caller,
 * so each test queues its typing and clicking before the call that opens the dialog. An accepted
 * entry goes into the shared Password and sets PasswordAccepted, HandOff then runs, and Password
 * is cleared afterwards. Other tests cover refused characters, placement beside the main window
 * and the question before an existing container is replaced.
 */
#include "keystream.h"
#include "program_fixture.h"
#include "shared_state.h"

#include <QStyle>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

TEST_F(ProgramTest, ContinueIsEnabledOnlyForTwoEqualEntries)
{
    Form2->show();
    // The entries must match character for character, upper and lower case apart, and two empty
    // boxes do not count as a match.
    const struct {
        QString first, second;
        bool enabled;
    } cases[] = {
        {"secret", "secreT", false},
        {"secret", "secret", true},
        {"Пароль", "пароль", false},
        {"", "", false},
        {"a", "", false},
        {"", "a", false},
    };
    for (const auto& c : cases) {
        Form2->MaskEdit1->setText(c.first);
        Form2->MaskEdit2->setText(c.second);
        EXPECT_EQ(Form2->Button1->isEnabled(), c.enabled) << c.first.toStdString() << " / " << c.second.toStdString();
    }
    // Equal entries come first so that the button is enabled before hiding; otherwise finding it
    // disabled after the next showing would prove nothing.
    Form2->MaskEdit1->setText("same");
    Form2->MaskEdit2->setText("same");
    Form2->hide();
    Form2->show();
    EXPECT_TRUE(Form2->MaskEdit1->text().isEmpty() && Form2->MaskEdit2->text().isEmpty());
    EXPECT_FALSE(Form2->Button1->isEnabled()) << "emptied on every showing";
    Form2->hide();
}

TEST_F(ProgramTest, DecryptionDialogSubmitsAnEmptyPassword)
{
    WriteBytes(dir / "a.txt", "x");
    Encrypt(dir / "a.txt", dir / "a.coded", "pw");
    files.Choose(Q(dir / "a.coded"));
    WhenModalOpens([](QWidget*) {
        // Unlike the encryption dialog, this one lets an empty box through.
        EXPECT_TRUE(Form3->Button1->isEnabled());
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
    });
    Form1->N4Click();
    // Password is cleared after use as well, so it is the error box that shows the empty password
    // was really tried.
    EXPECT_EQ(Password, "");
    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::Error, "Неверный пароль!"}}));
}

TEST_F(ProgramTest, ShowCharactersPersistsBetweenShowings)
{
    for (PasswordDialog* dialog : {static_cast<PasswordDialog*>(Form2), static_cast<PasswordDialog*>(Form3)}) {
        dialog->show();
        EXPECT_EQ(dialog->MaskEdit1->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog->MaskEdit1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), '*');
        QTest::mouseClick(dialog->CheckBox1, Qt::LeftButton, {}, QPoint(5, 8));
        QTest::mouseClick(dialog->Button2, Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        dialog->show();
        // Closing empties the password boxes but leaves the check box as it was, so the characters
        // are shown from the start.
        EXPECT_TRUE(dialog->CheckBox1->isChecked());
        EXPECT_EQ(dialog->MaskEdit1->echoMode(), QLineEdit::Normal);
        dialog->hide();
    }
    EXPECT_EQ(Form2->MaskEdit2->echoMode(), QLineEdit::Normal);
}

TEST_F(ProgramTest, CancellingReadsAndWritesNothing)
{
    WriteBytes(dir / "a.txt", "x");
    // A marker: cancelling has to leave the shared password as it was, neither replaced by what
    // was typed nor cleared.
    Password = "earlier";
    for (auto command : {&TForm1::N3Click, &TForm1::N4Click}) {
        files.Choose(Q(dir / "a.txt"));
        WhenModalOpens([](QWidget* modal) {
            auto* dialog = qobject_cast<PasswordDialog*>(modal);
            Type(dialog->MaskEdit1, "typed");
            QTest::mouseClick(dialog->Button2, Qt::LeftButton);
        });
        (Form1->*command)();
        EXPECT_FALSE(PasswordAccepted);
    }
    EXPECT_EQ(Password, "earlier");
    EXPECT_EQ(files.Runs().size(), 2u);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"});
    EXPECT_TRUE(Form1->Label1->text().isEmpty());
}

TEST_F(ProgramTest, HandOffWithoutAnAcceptedPasswordDoesNothing)
{
    WriteBytes(dir / "a.txt", "x");
    Form1->OpenDialog1.SetFileName(FilePath::FromNative(dir / "a.txt"));
    Form1->OpenDialog2.SetFileName(FilePath::FromNative(dir / "a.txt"));
    PasswordAccepted = false;
    // The source names are set, so the false PasswordAccepted is what holds both handlers back.
    // 0.125 is exact in binary, so the comparison below can be exact and shows whether a key was
    // set up.
    KeyState = 0.125;
    Form1->CheckBox1Click();
    Form1->CheckBox2Click();
    EXPECT_EQ(KeyState, 0.125);
    EXPECT_TRUE(files.Runs().empty());
    EXPECT_TRUE(Form1->Label1->text().isEmpty());
}

TEST_F(ProgramTest, PasswordsHoldOnlyWindows1251Characters)
{
    Form3->show();
    Type(Form3->MaskEdit1, "Ёж-№1");
    // This character has no code in Windows-1251, while Ё, ж and № above have one.
    Type(Form3->MaskEdit1, "日");
    EXPECT_EQ(Form3->MaskEdit1->text(), "Ёж-№1") << "the character was refused";
    EXPECT_EQ(QToolTip::text(), PasswordEdit::RefusedCharacterHint()) << "and the user is told";
    // The old contents must be replaced, not appended to.
    std::string bytes = "what the string held before";
    Form3->MaskEdit1->CopyPasswordTo(bytes);
    // Ё is A8, ж is E6 and № is B9 in Windows-1251. The final 1 is written as \x31 because a plain
    // 1 after \xB9 would be read as a further hex digit of the same escape.
    EXPECT_EQ(bytes, "\xA8\xE6-\xB9\x31");

    // setText fills the box exactly to the limit, so the one typed character is the first too many
    // and gets a hint of its own.
    Form3->MaskEdit1->setText(QString(MaxPasswordLength, 'a'));
    Type(Form3->MaskEdit1, "b");
    EXPECT_EQ(Form3->MaskEdit1->text().size(), MaxPasswordLength);
    EXPECT_EQ(QToolTip::text(), PasswordEdit::TooLongHint());
    Form3->hide();
}

TEST_F(ProgramTest, EnterAndEscapeDoNothing)
{
    Form2->show();
    // With equal entries the continue button is enabled, so Enter would have something to press. A
    // QDialog by default presses its default button on Enter and rejects on Escape, and this
    // dialog must do neither.
    Form2->MaskEdit1->setText("pw");
    Form2->MaskEdit2->setText("pw");
    QTest::keyClick(Form2->MaskEdit2, Qt::Key_Return);
    QTest::keyClick(Form2->MaskEdit2, Qt::Key_Escape);
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_FALSE(PasswordAccepted);
    QTest::mouseClick(Form2->Button3, Qt::LeftButton);
    EXPECT_TRUE(Form2->isVisible()) << "Справка does nothing";
    Form2->hide();
}

TEST_F(ProgramTest, ErrorInsideTheHandOffIsReportedAndTheDialogCloses)
{
    // An exception must not travel through Qt's event loop, so it has to be caught before it gets
    // there. TearDown destroys the windows, so the replaced HandOff does not reach another test.
    Form2->HandOff = [] { throw std::runtime_error("disk vanished"); };
    WhenPasswordAsked("pw");
    Form2->exec();
    EXPECT_FALSE(Form2->isVisible());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].kind, BoxKind::Error);
    EXPECT_TRUE(boxes.Shown()[0].text.contains("disk vanished"));
}

// However a dialog closes, nothing typed stays in it, not even as a step to
// undo, and the password leaves Password once the hand-off has used it.
TEST_F(ProgramTest, ClosingAPasswordDialogLeavesNothingTypedBehind)
{
    enum class Way { Continue, Cancel, CloseButton };
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"Продолжить", Way::Continue}, {"Отменить", Way::Cancel}, {"close button", Way::CloseButton}};
    for (PasswordDialog* dialog : {static_cast<PasswordDialog*>(Form2), static_cast<PasswordDialog*>(Form3)}) {
        const QList<PasswordEdit*> edits = dialog->findChildren<PasswordEdit*>();
        ASSERT_EQ(edits.size(), dialog == Form2 ? 2 : 1);
        for (const auto& way : ways) {
            SCOPED_TRACE(dialog->objectName().toStdString() + ", " + way.name);
            // Stays without a value if the hand-off does not run, which keeps that apart from a
            // run with an empty password.
            std::optional<std::string> passwordInHandOff;
            bool editsEmptyInHandOff = false;
            // Records the state in the middle of the hand-off: the boxes are already empty while
            // Password still holds the Windows-1251 bytes. Password is cleared by the time exec()
            // returns, as checked below.
            dialog->HandOff = [&] {
                passwordInHandOff = Password;
                editsEmptyInHandOff = std::ranges::all_of(edits, [](PasswordEdit* e) { return e->text().isEmpty(); });
            };
            WhenModalOpens([&](QWidget*) {
                // Shown characters, where undo gives back what was typed.
                dialog->CheckBox1->setChecked(true);
                // setChecked emits no clicked signal, so the handler is called by hand.
                dialog->CheckBox1Click();
                for (PasswordEdit* edit : edits)
                    Type(edit, "Ёж-secret");
                switch (way.way) {
                case Way::Continue: QTest::mouseClick(dialog->Button1, Qt::LeftButton); break;
                case Way::Cancel: QTest::mouseClick(dialog->Button2, Qt::LeftButton); break;
                // Closes through the QWindow, as a close from the window system does, so neither
                // button's handler is clicked.
                case Way::CloseButton: dialog->windowHandle()->close(); break;
                }
            });
            dialog->exec();
            EXPECT_FALSE(dialog->isVisible());
            for (PasswordEdit* edit : edits) {
                EXPECT_TRUE(edit->text().isEmpty());
                EXPECT_FALSE(edit->isUndoAvailable());
                edit->undo();
                EXPECT_TRUE(edit->text().isEmpty()) << "undo brought back " << edit->text().toStdString();
            }
            EXPECT_EQ(Password, "");
            if (way.way == Way::Continue) {
                EXPECT_EQ(passwordInHandOff, "\xA8\xE6-secret");
                EXPECT_TRUE(editsEmptyInHandOff);
            } else {
                EXPECT_EQ(passwordInHandOff, std::nullopt);
            }
            // The check box keeps its state between showings, so it is reset for the next way of
            // closing.
            dialog->CheckBox1->setChecked(false);
            dialog->CheckBox1Click();
        }
    }
}

TEST_F(ProgramTest, DialogsMatchTheirLayout)
{
    EXPECT_EQ(Form2->pos(), Form1->pos() + QPoint(139, 153));
    EXPECT_EQ(Form3->pos(), Form1->pos() + QPoint(139, 153));
    EXPECT_TRUE(Form2->windowFlags() & Qt::Tool);
    // The windows' own rows use their current position and so test the size alone. Form3 lacks the
    // second box and is 32 pixels shorter: 161 becomes 129, the buttons move from 96 to 64 and the
    // check box from 136 to 104.
    const struct {
        QWidget* widget;
        QRect geometry;
    } table[] = {
        {Form2, {Form2->x(), Form2->y(), 298, 161}},
        {Form2->Label1, {16, 8, 256, 13}},
        {Form2->MaskEdit1, {16, 32, 267, 21}},
        {Form2->MaskEdit2, {16, 64, 267, 21}},
        {Form2->Button1, {16, 96, 75, 25}},
        {Form2->Button2, {112, 96, 75, 25}},
        {Form2->Button3, {208, 96, 75, 25}},
        {Form2->CheckBox1, {152, 136, 137, 17}},
        {Form3, {Form3->x(), Form3->y(), 298, 129}},
        {Form3->Label1, {16, 8, 84, 13}},
        {Form3->MaskEdit1, {16, 32, 267, 21}},
        {Form3->Button1, {16, 64, 75, 25}},
        {Form3->Button2, {112, 64, 75, 25}},
        {Form3->Button3, {208, 64, 75, 25}},
        {Form3->CheckBox1, {152, 104, 137, 17}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.widget->objectName().toStdString());
        if (qobject_cast<QLabel*>(row.widget)) {
            // Labels size themselves to their text in the window's font.
            EXPECT_EQ(row.widget->pos(), row.geometry.topLeft());
            EXPECT_NEAR(row.widget->width(), row.geometry.width(), 4);
            EXPECT_EQ(row.widget->height(), row.geometry.height());
        } else {
            EXPECT_EQ(row.widget->geometry(), row.geometry);
        }
        EXPECT_TRUE(CaptionFits(row.widget)) << "caption clipped";
    }
    EXPECT_EQ(Form2->windowTitle(), "Введите пароль");
    EXPECT_EQ(Form2->Label1->text(), "Введите пароль дважды, чтобы избежать ошибок:");
    EXPECT_EQ(Form3->Label1->text(), "Введите пароль:");
    EXPECT_EQ(Form2->MaskEdit1->nextInFocusChain(), Form2->MaskEdit2);
}

// Measured frame to frame: the dialog's frame starts 139 pixels right of and
// 153 below the main window's, at every showing, wherever either window was
// moved in between.
TEST_F(ProgramTest, EveryShowingPlacesTheDialogByTheMainWindow)
{
    const QPoint offset(139, 153);
    // The moves work across rows: the drag by 40, -30 at the end of the second showing is what the
    // third must ignore, and the move by -50, 25 before the fourth must carry the dialog along.
    const struct {
        const char* name;
        QPoint mainWindowMovedBy; // before the showing
        QPoint dialogDraggedBy;   // while shown, for the next showing
    } showings[] = {
        {"first", {}, {}},
        {"again", {}, {40, -30}},
        {"after it was dragged away", {}, {}},
        {"after the main window moved", {-50, 25}, {}},
    };
    for (PasswordDialog* dialog : {static_cast<PasswordDialog*>(Form2), static_cast<PasswordDialog*>(Form3)}) {
        for (const auto& showing : showings) {
            SCOPED_TRACE(dialog->objectName().toStdString() + ", " + showing.name);
            Form1->move(Form1->pos() + showing.mainWindowMovedBy);
            dialog->show();
            // The size of the frame is settled only once the window system has shown the window,
            // so frame positions are compared after that.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            EXPECT_EQ(dialog->frameGeometry().topLeft(), Form1->frameGeometry().topLeft() + offset);
            EXPECT_EQ(dialog->size(), QSize(298, dialog == Form2 ? 161 : 129));
            dialog->move(dialog->pos() + showing.dialogDraggedBy);
            dialog->hide();
        }
    }
}

// The engine asks the window for a name to save under and sees only the
// final answer: the question about a file that is there already belongs to
// the save dialog, and a No takes the user back into it.
TEST_F(ProgramTest, ExistingContainerIsReplacedOnlyAfterYes)
{
    WriteBytes(dir / "a.txt", "new contents");
    WriteBytes(dir / "old.coded", "old container");
    const QString question = QStringLiteral("Файл old.coded уже существует.\rЗаменить его?");
    files.AskBeforeReplacing();

    // No, then another name: the old container is kept.
    files.Choose(Q(dir / "a.txt"));
    files.Choose(Q(dir / "old.coded"));
    // The No leads back to the save dialog, which takes the next choice, so this run has three
    // dialogs: open, save as old.coded, save as other.coded.
    boxes.Answer(MessageAnswer::No);
    files.Choose(Q(dir / "other.coded"));
    WhenPasswordAsked("pw");
    Form1->BitBtn1->click();
    EXPECT_EQ(Result(), "Готово");
    EXPECT_EQ(ReadBytes(dir / "old.coded"), "old container");
    EXPECT_TRUE(std::filesystem::exists(dir / "other.coded"));
    ASSERT_EQ(files.Runs().size(), 3u);
    EXPECT_EQ(files.Runs()[2].dialog, &Form1->SaveDialog1);
    EXPECT_EQ(files.Runs()[2].fileName, Q(dir / "old.coded")) << "the dialog again, on the refused name";
    EXPECT_EQ(boxes.Shown(), (std::vector<ShownBox>{{BoxKind::YesNoDefaultNo, question}}));

    // Yes: replaced.
    files.Choose(Q(dir / "a.txt"));
    files.Choose(Q(dir / "old.coded"));
    boxes.Answer(MessageAnswer::Yes);
    WhenPasswordAsked("pw");
    Form1->BitBtn1->click();
    EXPECT_EQ(Result(), "Готово");
    // The same source and password give the same bytes, so other.coded from the first half serves
    // as the expected contents.
    EXPECT_EQ(ReadBytes(dir / "old.coded"), ReadBytes(dir / "other.coded"));
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

} // namespace

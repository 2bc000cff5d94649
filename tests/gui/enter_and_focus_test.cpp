// Enter on buttons and in the password boxes, and the focus frame.
#include "program_fixture.h"
#include "shared_state.h"

#include <QSignalSpy>
#include <QStyleOptionButton>

namespace {

struct EnterKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};

// Qt reports the main key as Key_Return and the keypad one as Key_Enter with the keypad modifier,
// so code that handles one can miss the other.
const EnterKey EnterKeys[] = {
    {Qt::Key_Return, Qt::NoModifier, "Enter"}, {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"}};

TEST_F(ProgramTest, EnterPressesTheFocusedButtonInEveryWindow)
{
    const struct {
        QWidget* window;
        QPushButton* button;
        bool opensFileDialog;
    } cases[] = {
        {Form1, Form1->BitBtn1, true},
        {Form1, Form1->BitBtn2, true},
        {Form1, Form1->BitBtn3, true},
        {Form2, Form2->Button2, false},
        {Form2, Form2->Button3, false},
        {Form3, Form3->Button2, false},
        {Form3, Form3->Button3, false},
    };
    for (const auto& c : cases) {
        for (const EnterKey& enter : EnterKeys) {
            SCOPED_TRACE(
                c.window->objectName().toStdString() + "." + c.button->objectName().toStdString() + ", " + enter.name);
            c.window->show();
            c.button->setFocus();
            // The answer has to be ready before the key: the click handler opens the dialog and
            // returns from it inside keyClick.
            if (c.opensFileDialog)
                files.Cancel();
            // The spy must exist before the key is sent, as it counts only signals that come after
            // it.
            QSignalSpy clicked(c.button, &QAbstractButton::clicked);
            QTest::keyClick(c.button, enter.key, enter.modifiers);
            EXPECT_EQ(clicked.count(), 1);
            // Form2 and Form3 are shown afresh for each key, while the main window stays open
            // throughout.
            if (c.window != Form1)
                c.window->hide();
        }
    }
    // Three main window buttons times two keys; the buttons of the other windows must open no file
    // dialog.
    EXPECT_EQ(files.Runs().size(), 6u);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ProgramTest, EnterInAPasswordBoxDoesNothing)
{
    const struct {
        PasswordDialog* dialog;
        PasswordEdit* edit;
    } fields[] = {{Form2, Form2->MaskEdit1}, {Form2, Form2->MaskEdit2}, {Form3, Form3->MaskEdit1}};
    for (const auto& field : fields) {
        for (const EnterKey& enter : EnterKeys) {
            SCOPED_TRACE(field.edit->objectName().toStdString() + " of " + field.dialog->objectName().toStdString() +
                         ", " + enter.name);
            field.dialog->show();
            // The boxes are filled so that Button1 is enabled. With it disabled, Enter could do
            // nothing for the wrong reason and the test would still pass.
            Type(field.dialog->MaskEdit1, "pw");
            // The cast gives null for Form3, which has no second box to fill here.
            if (auto* form2 = qobject_cast<TForm2*>(field.dialog))
                Type(form2->MaskEdit2, "pw");
            ASSERT_TRUE(field.dialog->Button1->isEnabled());
            field.edit->setFocus();
            // A QSignalSpy can be neither copied nor moved, so the vector holds pointers to them.
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            // Every button of the dialog is watched, because a dialog may pass Enter on to a
            // default button that does not have the focus.
            for (QPushButton* button : field.dialog->findChildren<QPushButton*>())
                spies.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
            QTest::keyClick(field.edit, enter.key, enter.modifiers);
            EXPECT_TRUE(field.dialog->isVisible());
            EXPECT_FALSE(PasswordAccepted);
            for (const auto& spy : spies)
                EXPECT_EQ(spy->count(), 0);
            field.dialog->hide();
        }
    }
}

// The style's picture of a button, and whether it counts as shown by keyboard.
struct ButtonLook {
    QImage image;
    bool keyboardFocus;
};

ButtonLook Look(QPushButton* button)
{
    QStyleOptionButton option;
    // initFrom copies the window's keyboard focus mark into the option state, which is where the
    // flag below comes from.
    option.initFrom(button);
    return {button->grab().toImage(), (option.state & QStyle::State_KeyboardFocusChange) != 0};
}

TEST_F(ProgramTest, MainWindowOpensWithTheFocusOnItsFirstCommand)
{
    // focusWidget answers even when the window is not active, so this test need not wait for
    // activation.
    EXPECT_EQ(Form1->focusWidget(), Form1->BitBtn1);
}

TEST_F(ProgramTest, TheFocusFrameShowsFromTheFirstKey)
{
    Form1->activateWindow();
    // hasFocus is true only in the active window, so the checks that follow depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    ASSERT_TRUE(Form1->BitBtn1->hasFocus());
    const ButtonLook before = Look(Form1->BitBtn1);
    EXPECT_FALSE(before.keyboardFocus) << "no frame before the keyboard is used";

    // A key that does nothing else: the frame shows where the focus is.
    QTest::keyClick(Form1->BitBtn1, Qt::Key_Shift);
    const ButtonLook after = Look(Form1->BitBtn1);
    EXPECT_TRUE(after.keyboardFocus);
    // The flag alone does not prove that anything is painted, so the two pictures are compared as
    // well.
    EXPECT_NE(after.image, before.image) << "the frame is drawn";
    EXPECT_TRUE(Form1->BitBtn1->hasFocus());
}

} // namespace

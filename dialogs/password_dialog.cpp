#include "password_dialog.h"

#include "dark_palette.h"
#include "form_style.h"
#include "keyboard_use.h"
#include "message_box.h"
#include "password_edit.h"
#include "secure_zero.h"
#include "shared_state.h"
#include "window_frame.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

PasswordDialog::PasswordDialog(QWidget* mainWindow, const QString& prompt, int clientHeight)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow)
{
    setWindowTitle(QStringLiteral("Введите пароль"));
    setFixedSize(298, clientHeight);
    ApplyFormStyle(this);

    Label1 = new QLabel(prompt, this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MaskEdit1 = new PasswordEdit(this);
    MaskEdit1->setObjectName("MaskEdit1");
    Button1 = MakeButton(this, QStringLiteral("Продолжить"), 16, 0);
    Button1->setObjectName("Button1");
    Button2 = MakeButton(this, QStringLiteral("Отменить"), 112, 0);
    Button2->setObjectName("Button2");
    Button3 = MakeButton(this, QStringLiteral("Справка"), 208, 0);
    Button3->setObjectName("Button3");
    CheckBox1 = new QCheckBox(QStringLiteral("Показывать символы"), this);
    CheckBox1->setObjectName("CheckBox1");
    KeepIndicatorVisible(*CheckBox1);
    // The prompt names the first box for screen readers (it has no access
    // letter, so the buddy does nothing else).
    Label1->setBuddy(MaskEdit1);
    PressButtonsWithEnter(*this);

    connect(Button1, &QPushButton::clicked, this, &PasswordDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &PasswordDialog::Button2Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &PasswordDialog::CheckBox1Click);

    move(PlaceByMainWindow());
    // A showing that went ahead on a frame not known yet is put right once
    // the window system has framed the dialog.
    PlaceAgainWhenFramed(*this, [this] { move(PlaceByMainWindow()); });
}

QPoint PasswordDialog::PlaceByMainWindow() const
{
    // pos() is where a window's frame starts (before the first showing, where
    // it is going to start), and move() places a window by its frame: both
    // sides are measured frame to frame.
    return mainWindow_->pos() + FrameOffset;
}

void PasswordDialog::setVisible(bool visible)
{
    // Placed before it appears, every time: the window system would show a
    // hidden window again wherever it last put it.
    if (visible && !isVisible())
        move(PlaceByMainWindow());
    QDialog::setVisible(visible);
    // Hidden by the program (Продолжить, Отменить, the close button), not
    // minimised by the window system: what was typed is not needed again.
    if (!visible) {
        for (PasswordEdit* edit : findChildren<PasswordEdit*>())
            edit->Forget();
    }
}

QPushButton* PasswordDialog::MakeButton(QWidget* parent, const QString& text, int left, int top)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(left, top, 75, 25);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void PasswordDialog::PlaceLabel(int left, int top, int height)
{
    // The prompt keeps its place and takes the width its text needs in the
    // window's font.
    Label1->setGeometry(left, top, Label1->sizeHint().width(), height);
}

void PasswordDialog::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void PasswordDialog::FormShow()
{
    MaskEdit1->Forget();
    PasswordAccepted = false;
    MaskEdit1->setFocus();
}

void PasswordDialog::keyPressEvent(QKeyEvent* event)
{
    // The dialog has neither a default nor a cancel button. (Enter on a
    // button that has the focus presses it before it gets here.)
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void PasswordDialog::CheckBox1Click()
{
    MaskEdit1->SetMasked(!CheckBox1->isChecked());
}

void PasswordDialog::Button1Click()
{
    RunReportingExceptions([this] {
        MaskEdit1->CopyPasswordTo(Password);
        PasswordIsUtf8 = MaskEdit1->AcceptsAnyCharacter();
        PasswordAccepted = true;
        hide();
        if (HandOff)
            HandOff();
    });
    // The hand-off has folded the password into the key and run the whole
    // operation: nothing reads it any more.
    SecureClear(Password);
    PasswordIsUtf8 = false;
    close();
}

void PasswordDialog::Button2Click()
{
    close();
}

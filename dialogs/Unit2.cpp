#include "Unit2.h"

#include "password_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* mainWindow)
    : PasswordDialog(mainWindow, QStringLiteral("Введите пароль дважды, чтобы избежать ошибок:"), 161)
{
    setObjectName("Form2");
    MaskEdit2 = new PasswordEdit(this);
    MaskEdit2->setObjectName("MaskEdit2");
    // No text on screen names the second box. It has a name of its own and
    // no label: screen readers say a field's labels before its name, and the
    // prompt, which labels the first box, would make both sound alike.
    MaskEdit2->setAccessibleName(QStringLiteral("Пароль ещё раз"));
    // Screen readers list a window's controls in the order of its children:
    // the second box goes right after the first, where it is on screen.
    MaskEdit2->stackUnder(Button1);

    PlaceLabel(16, 8, 13);
    MaskEdit1->setGeometry(16, 32, 267, 21);
    MaskEdit2->setGeometry(16, 64, 267, 21);
    Button1->move(16, 96);
    Button2->move(112, 96);
    Button3->move(208, 96);
    CheckBox1->setGeometry(152, 136, 137, 17);

    setTabOrder(MaskEdit1, MaskEdit2);
    setTabOrder(MaskEdit2, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, CheckBox1);

    connect(MaskEdit1, &QLineEdit::textChanged, this, &TForm2::MaskEdit1Change);
    connect(MaskEdit2, &QLineEdit::textChanged, this, &TForm2::MaskEdit1Change);
}

void TForm2::FormShow()
{
    MaskEdit2->Forget();
    PasswordDialog::FormShow();
    Button1->setEnabled(false);
}

void TForm2::MaskEdit1Change()
{
    Button1->setEnabled(!MaskEdit1->text().isEmpty() && MaskEdit1->text() == MaskEdit2->text());
}

void TForm2::CheckBox1Click()
{
    PasswordDialog::CheckBox1Click();
    MaskEdit2->SetMasked(!CheckBox1->isChecked());
}

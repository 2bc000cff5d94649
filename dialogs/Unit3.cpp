/*
 * Places the controls of the one-box password dialog at fixed positions and lets the box's
 * accepted characters depend on the file.
 */
#include "Unit3.h"

#include "password_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* mainWindow) : PasswordDialog(mainWindow, QStringLiteral("Введите пароль:"), 129)
{
    setObjectName("Form3");
    PlaceLabel(16, 8, 13);
    MaskEdit1->setGeometry(16, 32, 267, 21);
    Button1->move(16, 64);
    Button2->move(112, 64);
    Button3->move(208, 64);
    CheckBox1->setGeometry(152, 104, 137, 17);

    // Each call puts its second widget after its first, so the chain is built from the front.
    setTabOrder(MaskEdit1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, CheckBox1);
}

void TForm3::ForAgeFile(bool age)
{
    MaskEdit1->SetAcceptsAnyCharacter(age);
}

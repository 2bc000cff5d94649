#pragma once

#include "password_dialog.h"

// The encryption password dialog: the password is typed twice.
class TForm2 : public PasswordDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* mainWindow);

    PasswordEdit* MaskEdit2;

    void MaskEdit1Change();
    void CheckBox1Click() override;

protected:
    void FormShow() override;
};

extern TForm2* Form2;

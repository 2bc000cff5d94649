#pragma once

#include "password_dialog.h"

// The decryption password dialog: the password is typed once, and an empty
// one may be submitted.
class TForm3 : public PasswordDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* mainWindow);
};

extern TForm3* Form3;

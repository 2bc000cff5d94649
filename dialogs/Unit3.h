#pragma once

#include "password_dialog.h"

// The decryption password dialog: the password is typed once, and an empty
// one may be submitted.
class TForm3 : public PasswordDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* mainWindow);

    // Set up for the file about to be decrypted: an age file's passphrase may
    // hold any character, a legacy container's only windows-1251 ones.
    void ForAgeFile(bool age);
};

extern TForm3* Form3;

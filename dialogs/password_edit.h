#pragma once

#include <QLineEdit>

// An edit box for a password: masks with "*" unless told to show the
// characters, accepts only characters that windows-1251 can hold, up to
// MaxPasswordLength of them, and tells the user when a key was refused.
// Screen readers get a "*" for each character, shown or not
// (accessible_password.h).
class PasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordEdit(QWidget* parent);

    void SetMasked(bool masked);

    // The text as windows-1251 bytes.
    std::string PasswordBytes() const;

    static QString RefusedCharacterHint();
    static QString TooLongHint();

private:
    void ExplainRefusal();
};

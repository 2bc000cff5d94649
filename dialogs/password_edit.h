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

    // Whether the box takes every character (an age file's passphrase, which
    // is UTF-8) rather than only windows-1251 ones; the length limit stays.
    void SetAcceptsAnyCharacter(bool any);
    bool AcceptsAnyCharacter() const { return validator() == nullptr; }

    // Puts the text's bytes into `bytes`, in place of what it held, without
    // a copy anywhere else: windows-1251, or UTF-8 when the box takes any
    // character.
    void CopyPasswordTo(std::string& bytes) const;

    // Overwrites every copy of the text the edit box keeps and empties it,
    // leaving no undo steps that hold the characters.
    void Forget();

    static QString RefusedCharacterHint();
    static QString TooLongHint();

protected:
    // A key whose character the box does not take is refused here, before
    // the line edit tries it: a screen reader would hear it inserted.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ExplainRefusal();
};

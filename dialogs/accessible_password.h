#pragma once

class PasswordEdit;

// Keeps what is typed into a password box from leaving the program through
// accessibility, as password entries elsewhere on the desktop do: a screen
// reader learns that the box is a password box, its name, its labels, the
// number of characters, the caret and the selection, and reads a "*" for
// every character, whether or not the box shows its characters on screen.
//
// Qt's own interface for a line edit masks only while the edit masks, and its
// events carry every typed character in the clear to any listener on the
// session bus. The box's interface is therefore the program's own, and the
// text in the text-change events of password boxes is replaced by as many
// "*" before the events go on (an update handler placed over the one
// installed before it, or over Qt's delivery to the platform when there is
// none).
void ExposeAsPasswordBox(PasswordEdit& edit);

// For its lifetime, no accessibility event about `edit` reaches a screen
// reader: for the program's own edits of the box that nobody typed, such as
// overwriting its buffers when the dialog opens and closes, which would
// otherwise be read out as characters arriving and leaving.
class QuietPasswordBox {
public:
    explicit QuietPasswordBox(const PasswordEdit& edit);
    ~QuietPasswordBox();
    QuietPasswordBox(const QuietPasswordBox&) = delete;
    QuietPasswordBox& operator=(const QuietPasswordBox&) = delete;

    const PasswordEdit* Edit() const { return edit_; }
    // The one made before this one and still alive, or null.
    const QuietPasswordBox* Outer() const { return outer_; }

private:
    const PasswordEdit* edit_;
    const QuietPasswordBox* outer_;
};

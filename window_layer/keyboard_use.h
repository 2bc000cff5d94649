#pragma once

class QWidget;

// Enter and the keypad's Enter press any push button of the window that has
// the keyboard focus, as Space does, also where Qt would pass Enter on to the
// window (outside dialogs, and in dialogs for buttons that are not default
// buttons). Buttons added to the window later are not covered.
void PressButtonsWithEnter(QWidget& window);

// Focus frames are drawn from the first key the user presses in a window of
// the program, not only once Tab has moved the focus (Qt's own rule, which
// keeps the frame hidden from a user who starts with Space or Enter). Covers
// every window of the program from the first call on.
void ShowFocusFromFirstKey();

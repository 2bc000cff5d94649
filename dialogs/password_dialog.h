#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class PasswordEdit;

// What the two password dialogs share: a prompt, the first password box,
// "Продолжить", "Отменить", "Справка" and "Показывать символы". Each dialog
// places its components itself.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    // The main window's hand-off that runs the operation once a password has
    // been confirmed.
    std::function<void()> HandOff;

    QLabel* Label1;
    PasswordEdit* MaskEdit1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QCheckBox* CheckBox1;

    void Button1Click();
    void Button2Click();
    virtual void CheckBox1Click();

    // Every showing puts the dialog's frame 139 pixels right of and 153
    // pixels below the main window's frame, where the main window stands
    // then; the constructor places it so already.
    void setVisible(bool visible) override;

protected:
    PasswordDialog(QWidget* mainWindow, const QString& prompt, int clientHeight);

    virtual void FormShow();
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void PlaceLabel(int left, int top, int height);
    static QPushButton* MakeButton(QWidget* parent, const QString& text, int left, int top);

private:
    // The dialog's frame's offset from the main window's frame.
    static constexpr QPoint FrameOffset{139, 153};

    // Where the top-left corner of the dialog's frame goes, in screen
    // coordinates.
    QPoint PlaceByMainWindow() const;

    QWidget* mainWindow_;
};

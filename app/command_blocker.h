#pragma once

#include <QObject>

class QWidget;

// While it lives, the window takes no commands: mouse, keyboard and shortcut
// input to it and its children is dropped and closing it is refused. Other
// windows (message boxes, file dialogs) work as usual.
class CommandBlocker : public QObject {
public:
    explicit CommandBlocker(QWidget* window);
    ~CommandBlocker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};

#pragma once

#include <QObject>

#include <functional>

class QWidget;

// While it lives, the window takes no commands: mouse, keyboard and shortcut
// input to it and its children is dropped and closing it is refused. Other
// windows (message boxes, file dialogs) work as usual.
//
// Two things still reach the running program, as a request to stop: the
// Escape key and a request to close the window. Both are dropped like the
// rest and handed to `stopAsked`, with `closing` telling which it was.
class CommandBlocker : public QObject {
public:
    using StopAsked = std::function<void(bool closing)>;

    CommandBlocker(QWidget* window, StopAsked stopAsked);
    ~CommandBlocker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    StopAsked stopAsked_;
};

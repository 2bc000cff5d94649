#include "command_blocker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

CommandBlocker::CommandBlocker(QWidget* window) : window_(window)
{
    qApp->installEventFilter(this);
}

CommandBlocker::~CommandBlocker()
{
    qApp->removeEventFilter(this);
}

bool CommandBlocker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    QWidget* target = nullptr;
    if (watched->isWidgetType())
        target = static_cast<QWidget*>(watched)->window();
    else if (watched == window_->windowHandle())
        target = window_;
    if (target != window_)
        return false;
    event->ignore();
    return true;
}

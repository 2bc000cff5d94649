#include "command_blocker.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

CommandBlocker::CommandBlocker(QWidget* window, StopAsked stopAsked) : window_(window), stopAsked_(std::move(stopAsked))
{
    qApp->installEventFilter(this);
}

CommandBlocker::~CommandBlocker()
{
    qApp->removeEventFilter(this);
}

namespace {

// A press of Escape alone; a key held down asks only once.
bool IsEscapePress(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && !key->isAutoRepeat() &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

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
    case QEvent::Close: break;
    default: return false;
    }
    QWidget* target = nullptr;
    if (watched->isWidgetType())
        target = static_cast<QWidget*>(watched)->window();
    else if (watched == window_->windowHandle())
        target = window_;
    if (target != window_)
        return false;
    // An event from the window system reaches the window's QWindow first and
    // is dropped there, so each key press or close request is seen once.
    const bool closing = event->type() == QEvent::Close;
    const bool stopGesture = closing || IsEscapePress(event);
    event->ignore();
    if (stopGesture && stopAsked_)
        stopAsked_(closing);
    return true;
}

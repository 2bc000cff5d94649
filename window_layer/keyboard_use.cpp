/*
 * Changes how keys act through two event filters: one sits on push buttons and turns Enter into a
 * click, the other sits on the application and marks windows. The first consumes the key it acts
 * on. The second lets every key pass, so the press that reveals the focus frame still does its
 * work. A Qt parent owns each filter: the window or the application.
 */
#include "keyboard_use.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {

bool IsEnter(const QKeyEvent& key)
{
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; Ctrl+Enter or
    // Shift+Enter does not match.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class EnterPressesButton final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ignoring repeats makes a held Enter click once.
        if (!button || !IsEnter(*key) || key->isAutoRepeat() || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

class FocusFrameOnKey final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!window->testAttribute(Qt::WA_KeyboardFocusChange)) {
            // Styles draw the focus frame only in a window with this mark,
            // which Qt sets when Tab moves the focus.
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            if (QWidget* focus = window->focusWidget())
                focus->update();
        }
        return false;
    }
};

} // namespace

void PressButtonsWithEnter(QWidget& window)
{
    auto* filter = new EnterPressesButton(&window);
    for (QPushButton* button : window.findChildren<QPushButton*>())
        button->installEventFilter(filter);
}

void ShowFocusFromFirstKey()
{
    // QPointer turns null when the application deletes the filter.
    static QPointer<FocusFrameOnKey> filter;
    if (filter)
        return;
    filter = new FocusFrameOnKey(qApp);
    qApp->installEventFilter(filter);
}

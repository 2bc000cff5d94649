#pragma once

// Turns accessibility on in the test program, as a screen reader on the
// desktop does, and records the events the program sends out, in order:
//
//     AccessibilityEvents events;   // before the windows are made
//     ... code under test ...
//     EXPECT_TRUE(events.Contains(QAccessible::NameChanged, Form1->Label2, "Готово"));
//
// Qt passes events on only while the platform's accessibility is active,
// which no public call can switch on the offscreen platform; this goes
// through Qt's platform layer (Qt6::GuiPrivate) to do it. The recorder is an
// update handler: one the program installs later (the one that masks password
// boxes, when the password dialogs are made) sits over it, and what reaches
// the recorder is what would go on to the screen reader; so make the recorder
// before the windows. On destruction the handler that was installed before it
// is put back and accessibility is off again.

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <vector>

class AccessibilityEvents {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        // The inserted and removed text of a text change, or the object's
        // name when the event was sent.
        QString text;
        QString removed;
    };

    AccessibilityEvents()
    {
        recording_ = this;
        before_ = QAccessible::installUpdateHandler(&Record);
        SetActive(true);
    }

    ~AccessibilityEvents()
    {
        SetActive(false);
        QAccessible::installUpdateHandler(before_);
        recording_ = nullptr;
    }

    AccessibilityEvents(const AccessibilityEvents&) = delete;
    AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

    const std::vector<Event>& All() const { return events_; }

    std::vector<Event> Of(const QObject* object) const
    {
        std::vector<Event> found;
        for (const Event& event : events_) {
            if (event.object == object)
                found.push_back(event);
        }
        return found;
    }

    bool Contains(QAccessible::Event type, const QObject* object, const QString& text) const
    {
        for (const Event& event : events_) {
            if (event.type == type && event.object == object && event.text == text)
                return true;
        }
        return false;
    }

    void Clear() { events_.clear(); }

private:
    static void SetActive(bool active)
    {
        if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration()) {
            if (QPlatformAccessibility* accessibility = platform->accessibility())
                accessibility->setActive(active);
        }
    }

    static void Record(QAccessibleEvent* event)
    {
        if (!recording_)
            return;
        Event recorded{event->type(), event->object(), {}, {}};
        switch (event->type()) {
        case QAccessible::TextInserted:
            recorded.text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
            break;
        case QAccessible::TextRemoved:
            recorded.removed = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
            break;
        case QAccessible::TextUpdated:
            recorded.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
            recorded.removed = static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved();
            break;
        default:
            if (QAccessibleInterface* source = event->accessibleInterface())
                recorded.text = source->text(QAccessible::Name);
            break;
        }
        recording_->events_.push_back(recorded);
    }

    static inline AccessibilityEvents* recording_ = nullptr;
    QAccessible::UpdateHandler before_ = nullptr;
    std::vector<Event> events_;
};

/*
 * Shows a PasswordEdit to screen readers as a password field whose text is asterisks, along both
 * ways the text could get out. Questions are answered by PasswordBox, which Qt obtains from the
 * factory MakePasswordBox. Changes pass through the update handler MaskPasswordText, which drops
 * them for a box held quiet, and otherwise hands them, masked where they carry text, to the
 * handler that was there before. ExposeAsPasswordBox sets up both. The handler below and the chain
 * of quiet boxes are plain globals without a lock, so all of this belongs on one thread.
 */
#include "accessible_password.h"

#include "accessible_widgets.h"
#include "password_edit.h"

#include <QLineEdit>

#include <memory>

namespace {

// One asterisk for each UTF-16 unit, so the length stays that of the real text and cursor and
// selection offsets fit both.
QString Masked(const QString& text)
{
    return QString(text.size(), QLatin1Char('*'));
}

class PasswordBox final : public ExposedWidget, public QAccessibleTextInterface {
public:
    explicit PasswordBox(PasswordEdit* edit) : ExposedWidget(edit, QAccessible::EditableText) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = ExposedWidget::state();
        state.editable = !Edit()->isReadOnly();
        state.readOnly = Edit()->isReadOnly();
        state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text which) const override
    {
        // Only the value holds the password; the name and the other texts come from the base
        // class.
        if (which == QAccessible::Value)
            return Masked(Edit()->text());
        return ExposedWidget::text(which);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the text interface is the second base, at another address than the
        // object, and a void pointer cannot be adjusted later.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return ExposedWidget::interface_cast(type);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A line edit has at most one selection, number 0; for another number, or with nothing
        // selected, both offsets stay 0.
        if (selectionIndex == 0 && Edit()->hasSelectedText()) {
            *startOffset = Edit()->selectionStart();
            *endOffset = Edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    // Replaces the present selection, as the box can hold only one.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            Edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // Offsets become a start and a length: 2 to 5 selects 3 characters from 2.
        if (selectionIndex == 0)
            Edit()->setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        // Offsets 1 to 4 give three asterisks.
        return Masked(Edit()->text()).mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }

    // Where each character is drawn would tell the widths of the characters
    // while the box shows them.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    PasswordEdit* Edit() const { return static_cast<PasswordEdit*>(widget()); }
};

// Qt offers a factory the object's class name and then those of its base classes. Null means the
// object is not for this factory, and Qt looks further.
QAccessibleInterface* MakePasswordBox(const QString& className, QObject* object)
{
    if (className != QLatin1String(PasswordEdit::staticMetaObject.className()))
        return nullptr;
    auto* edit = qobject_cast<PasswordEdit*>(object);
    return edit ? new PasswordBox(edit) : nullptr;
}

// The update handler below the masking one; null for Qt's own delivery to the
// platform's accessibility.
QAccessible::UpdateHandler handlerBelow = nullptr;

void MaskPasswordText(QAccessibleEvent* event);

// Hands the event to the handler below, then puts the masking handler back on
// top. (Qt asks the installed handler only; without one, updateAccessibility
// delivers to the platform.)
void PassOn(QAccessibleEvent* event)
{
    // With the masking handler still installed, updateAccessibility would call it again without
    // end.
    QAccessible::installUpdateHandler(handlerBelow);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(MaskPasswordText);
}

// The event with its texts masked, for a text change of a password box;
// null for any other event.
std::unique_ptr<QAccessibleEvent> MaskedTextChange(QAccessibleEvent* event)
{
    if (!qobject_cast<PasswordEdit*>(event->object()))
        return nullptr;
    std::unique_ptr<QAccessibleTextCursorEvent> masked;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        masked = std::make_unique<QAccessibleTextInsertEvent>(
            event->object(), inserted->changePosition(), Masked(inserted->textInserted()));
        break;
    }
    case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        masked = std::make_unique<QAccessibleTextRemoveEvent>(
            event->object(), removed->changePosition(), Masked(removed->textRemoved()));
        break;
    }
    case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        // The constructor takes the old text before the new one.
        masked = std::make_unique<QAccessibleTextUpdateEvent>(event->object(), updated->changePosition(),
            Masked(updated->textRemoved()), Masked(updated->textInserted()));
        break;
    }
    default: return nullptr;
    }
    // The new event worked out a cursor position of its own, so the original's is copied over it.
    masked->setCursorPosition(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
    return masked;
}

// The innermost QuietPasswordBox alive, or null.
const QuietPasswordBox* quietest = nullptr;
bool IsQuiet(const QObject* object);

void MaskPasswordText(QAccessibleEvent* event)
{
    // Tested before masking, so a quiet box sends no event at all, not even a masked one.
    if (IsQuiet(event->object()))
        return;
    // The masked copy lives until the end of this statement, which covers its delivery.
    if (const std::unique_ptr<QAccessibleEvent> masked = MaskedTextChange(event))
        PassOn(masked.get());
    else
        PassOn(event);
}

// Puts the masking handler on top of the update handlers, unless it is there.
void MaskPasswordEvents()
{
    const QAccessible::UpdateHandler below = QAccessible::installUpdateHandler(MaskPasswordText);
    // On a second call the handler found is the masking one itself. Storing it as the one below
    // would make PassOn call back into it forever.
    if (below != MaskPasswordText)
        handlerBelow = below;
}

} // namespace

namespace {
bool IsQuiet(const QObject* object)
{
    // Walks from the innermost quiet box outwards, so several boxes can be quiet at once.
    for (const QuietPasswordBox* quiet = quietest; quiet; quiet = quiet->Outer()) {
        if (object && object == quiet->Edit())
            return true;
    }
    return false;
}
} // namespace

// The initializer keeps the previous head of the chain before the body puts this object in its
// place.
QuietPasswordBox::QuietPasswordBox(const PasswordEdit& edit) : edit_(&edit), outer_(quietest)
{
    quietest = this;
}

QuietPasswordBox::~QuietPasswordBox()
{
    // Right only when the objects die in the reverse order of their making, as local variables do.
    quietest = outer_;
}

void ExposeAsPasswordBox(PasswordEdit& edit)
{
    QAccessible::installFactory(MakePasswordBox);
    MaskPasswordEvents();
    // Qt keeps an interface once made for an object, so this comes after the factory is installed:
    // the next one asked for is then a PasswordBox.
    DropInterfaceMadeBefore(edit);
}

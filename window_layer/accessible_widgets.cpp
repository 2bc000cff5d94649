#include "accessible_widgets.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace {

// Dynamic properties carrying the program's choices with the widget itself.
constexpr char RoleProperty[] = "ulmavexAccessibleRole";
constexpr char HiddenProperty[] = "ulmavexHiddenFromScreenReaders";
constexpr char LabelProperty[] = "ulmavexLabelledBy";
// The object name of the notification an announcing status line holds.
constexpr char NoticeName[] = "ulmavexNotice";

class StatusLine final : public ExposedWidget {
public:
    explicit StatusLine(QLabel* label) : ExposedWidget(label, QAccessible::StatusBar) {}

    QString text(QAccessible::Text which) const override
    {
        if (which != QAccessible::Name)
            return ExposedWidget::text(which);
        // Qt would fall back to the group box's title for an empty label.
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? static_cast<const QLabel*>(widget())->text() : name;
    }
};

// Queried for each class of the object from its own up; answers only for the
// object's own class, so that the role is given once, to the whole object.
QAccessibleInterface* MakeExposed(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const QVariant role = widget->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    const auto chosen = static_cast<QAccessible::Role>(role.toInt());
    if (auto* label = qobject_cast<QLabel*>(widget); label && chosen == QAccessible::StatusBar)
        return new StatusLine(label);
    return new ExposedWidget(widget, chosen);
}

void Expose(QWidget& widget, QAccessible::Role role)
{
    QAccessible::installFactory(MakeExposed);
    widget.setProperty(RoleProperty, static_cast<int>(role));
    DropInterfaceMadeBefore(widget);
}

// Exposes the widget with the role Qt gives it, unless the program has chosen
// one already.
void ExposeKeepingRole(QWidget& widget)
{
    if (widget.property(RoleProperty).isValid())
        return;
    const QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
    Expose(widget, made ? made->role() : QAccessible::Client);
}

} // namespace

ExposedWidget::ExposedWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role)
{
}

QList<QAccessibleInterface*> ExposedWidget::ShownChildren() const
{
    QList<QAccessibleInterface*> shown;
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
        QAccessibleInterface* child = QAccessibleWidget::child(i);
        if (child && !(child->object() && child->object()->property(HiddenProperty).toBool()))
            shown.append(child);
    }
    return shown;
}

int ExposedWidget::childCount() const
{
    return static_cast<int>(ShownChildren().size());
}

QAccessibleInterface* ExposedWidget::child(int index) const
{
    return ShownChildren().value(index);
}

int ExposedWidget::indexOfChild(const QAccessibleInterface* child) const
{
    return static_cast<int>(ShownChildren().indexOf(const_cast<QAccessibleInterface*>(child)));
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> ExposedWidget::relations(QAccessible::Relation match) const
{
    auto relations = QAccessibleWidget::relations(match);
    if (!(match & QAccessible::Label))
        return relations;
    const auto label = widget()->property(LabelProperty).value<QPointer<QLabel>>();
    QAccessibleInterface* labelInterface = label ? QAccessible::queryAccessibleInterface(label.data()) : nullptr;
    if (!labelInterface)
        return relations;
    const QPair<QAccessibleInterface*, QAccessible::Relation> labelledBy(labelInterface, QAccessible::Label);
    if (!relations.contains(labelledBy))
        relations.append(labelledBy);
    return relations;
}

void DropInterfaceMadeBefore(QWidget& widget)
{
    // Asking makes an interface when there is none yet, and that one comes
    // from the factories as they are now.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
    if (made && !dynamic_cast<ExposedWidget*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void ExposeAsStatusLine(QLabel& label)
{
    Expose(label, QAccessible::StatusBar);
}

void ExposeAsAnnouncingStatusLine(QLabel& label)
{
    ExposeAsStatusLine(label);
    // A widget of its own, so that Qt tells screen readers when it is shown
    // and hidden; it covers the line, draws nothing and lets the pointer
    // through to the line.
    auto* notice = new QWidget(&label);
    notice->setObjectName(NoticeName);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->resize(label.size());
    notice->hide();
    Expose(*notice, QAccessible::Notification);
}

void SetAnnouncedText(QLabel& label, const QString& text)
{
    if (text == label.text())
        return;
    label.setText(text);
    auto* notice = label.findChild<QWidget*>(NoticeName, Qt::FindDirectChildrenOnly);
    if (!notice)
        return;
    // Hidden first, so that a text that follows another is shown anew.
    notice->hide();
    notice->setAccessibleName(text);
    notice->setVisible(!text.isEmpty());
}

void Announce(QWidget& widget, const QString& text)
{
    auto* notice = widget.findChild<QWidget*>(NoticeName, Qt::FindDirectChildrenOnly);
    if (!notice) {
        notice = new QWidget(&widget);
        notice->setObjectName(NoticeName);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setFocusPolicy(Qt::NoFocus);
        notice->resize(0, 0);
        notice->hide();
        Expose(*notice, QAccessible::Notification);
    }
    notice->hide();
    notice->setAccessibleName(text);
    notice->show();
    QTimer::singleShot(3000, notice, [notice] { notice->hide(); });
}

void ExposeAsAlert(QDialog& box, const QString& text)
{
    box.setAccessibleDescription(text);
    Expose(box, QAccessible::AlertMessage);
}

void HideFromScreenReaders(QWidget& widget)
{
    widget.setProperty(HiddenProperty, true);
    widget.setFocusPolicy(Qt::NoFocus);
    if (QWidget* parent = widget.parentWidget())
        ExposeKeepingRole(*parent);
}

void SetLabelledBy(QWidget& widget, QLabel& label)
{
    widget.setProperty(LabelProperty, QVariant::fromValue(QPointer<QLabel>(&label)));
}

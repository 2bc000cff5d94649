#pragma once

#include <QAccessibleWidget>

class QDialog;
class QLabel;
class QString;
class QWidget;

// What screen readers are told about some of the program's widgets, where the
// interfaces Qt makes for them say too little (an empty line named after its
// group box, a message box that is not an alert) or too much (the hidden
// hand-off check boxes). Each call may come at any time after the widget is
// made, even after Qt has made an interface for it (Qt makes one as soon as a
// screen reader listens and the widget reports a change): that interface is
// then replaced by the program's own.

// A line that reports progress or a result: a status bar named by the text it
// stands for, and nameless while it is empty. The name is the widget's
// accessible name when one is set (the whole of a text shown shortened), else
// the text shown. Each change of the text sends a name change (QLabel does).
void ExposeAsStatusLine(QLabel& label);

// A status line whose new texts are announced: exposed as by
// ExposeAsStatusLine, and holding a notification named by its text, which
// SetAnnouncedText shows each time it gives the line a new text that is not
// empty, and hides while the line is empty. Orca speaks a notification as it
// is shown, wherever the focus is, and one inside a status bar by its name
// alone; a name change it speaks only of the focused object.
void ExposeAsAnnouncingStatusLine(QLabel& label);

// Shows `text` on a line exposed by ExposeAsAnnouncingStatusLine, announcing
// it when it is new and not empty.
void SetAnnouncedText(QLabel& label, const QString& text);

// Announces `text` at once, wherever the focus is, each time it is called:
// by a notification inside `widget`, shown named by the text (a new one is
// hidden first, so that the same text comes again) and hidden after a while.
void Announce(QWidget& widget, const QString& text);

// A message box: an alert whose description is its text, so that a screen
// reader reads the text when the box opens.
void ExposeAsAlert(QDialog& box, const QString& text);

// Leaves the widget out of the children of its parent as screen readers see
// them, and out of the keyboard's focus chain.
void HideFromScreenReaders(QWidget& widget);

// Adds `label` to the labels of `widget` (the labelled-by relation), for a
// widget exposed by the program's own interface and named by a label that is
// not its buddy.
void SetLabelledBy(QWidget& widget, QLabel& label);

// The program's own interface for a widget: the one Qt would make, with a
// role of the program's choice, without the children hidden from screen
// readers, and with the labels given to SetLabelledBy.
class ExposedWidget : public QAccessibleWidget {
public:
    ExposedWidget(QWidget* widget, QAccessible::Role role);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;

private:
    QList<QAccessibleInterface*> ShownChildren() const;
};

// Makes sure that the next query for the widget's interface makes the one
// its class's factory gives now: an interface made before is dropped unless
// it is an ExposedWidget already.
void DropInterfaceMadeBefore(QWidget& widget);

#pragma once

#include <QTextEdit>

// The text of a message box: laid out as a plain-text label would be (no
// frame, no margin, the box's background, the lines as given and wrapped only
// beyond `widest` pixels), and sized to the whole text, but selectable and
// reachable with Tab, with a caret the arrows move line by line, so that a
// screen reader reads it a line at a time (Qt's interface for a text edit
// offers the text, the caret and its moves; one for a label offers the whole
// text as one name).
class BoxText final : public QTextEdit {
    Q_OBJECT
public:
    BoxText(const QString& text, int widest, QWidget* parent);
};

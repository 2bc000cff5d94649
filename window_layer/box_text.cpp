#include "box_text.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>

BoxText::BoxText(const QString& text, int widest, QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAcceptRichText(false);
    document()->setDocumentMargin(0);
    setPlainText(text);

    // The widest line decides the width, up to `widest`; the lines, wrapped
    // at that width, decide the height. (The edit lays its document out at
    // the width its wrap mode gives, so the lines are first measured unwrapped.)
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(QWIDGETSIZE_MAX);
    const int width = std::min(static_cast<int>(std::ceil(document()->idealWidth())), widest);
    setLineWrapColumnOrWidth(width);
    setFixedSize(width, static_cast<int>(std::ceil(document()->size().height())));
}

// Message boxes as a screen reader and a keyboard user meet them: an alert
// whose text is read when it opens, and a text the arrows move through line
// by line, laid out as the plain label it replaces.
#include "box_text.h"
#include "form_style.h"
#include "message_box.h"
#include "scripted_dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Paragraphs of the help's kind: an indented first line, a few more, an
// empty line between paragraphs.
QString Paragraphs(int count)
{
    // Each paragraph is three lines, with an empty line before every paragraph but the first, so
    // `count` paragraphs make 4 * count - 1 lines: 8 give 31 and 30 give 119. Joining adds no
    // newline at the end, so the text has no extra last line.
    QStringList lines;
    for (int p = 1; p <= count; ++p) {
        if (p > 1)
            lines << QString();
        lines << QStringLiteral("     Абзац %1: первая строка.").arg(p) << QStringLiteral("Вторая строка.")
              << QStringLiteral("Третья строка абзаца.");
    }
    return lines.join(QLatin1Char('\n'));
}

QString LineAt(QAccessibleTextInterface* text, int offset)
{
    // The interface requires both offsets, but the callers need just the text. A line may come
    // back with its newline, which is removed so that an empty line compares equal to an empty
    // string.
    int start = 0;
    int end = 0;
    return text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end).remove(QLatin1Char('\n'));
}

TEST(BoxAccessibility, EveryBoxIsAnAlertThatCarriesItsText)
{
    // The line break here is a carriage return and the expected description below has a newline,
    // so the conversion is checked as well.
    const QString text = QStringLiteral("Файл a.txt будет безвозвратно удален.\rПродолжать?");
    const std::function<void(WidgetMessageBoxes&)> shows[] = {
        [&text](WidgetMessageBoxes& boxes) { boxes.ShowError(text); },
        [&text](WidgetMessageBoxes& boxes) { boxes.AskYesNo(text); },
        [&text](WidgetMessageBoxes& boxes) { boxes.AskYesNoDefaultNo(text); },
        [&text](WidgetMessageBoxes& boxes) { boxes.AskYesNoAll(text); },
        [&text](WidgetMessageBoxes& boxes) { boxes.ShowPlain(text); },
    };
    for (const auto& show : shows) {
        // Both start with values that fail the checks, so an action that never ran cannot pass.
        QAccessible::Role role = QAccessible::NoRole;
        QString description;
        // Queued before the box is shown, because the call that shows it returns only after the
        // box closes. The action copies what it needs while the box is open, and Escape then ends
        // the call.
        WhenModalOpens([&](QWidget* box) {
            QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(box);
            role = alert->role();
            description = alert->text(QAccessible::Description);
            QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
        });
        WidgetMessageBoxes boxes;
        show(boxes);
        EXPECT_EQ(role, QAccessible::AlertMessage);
        EXPECT_EQ(description, QStringLiteral("Файл a.txt будет безвозвратно удален.\nПродолжать?"));
    }
}

// The text takes the place and size a plain-text label took, so the boxes
// look as they did.
TEST(BoxAccessibility, TheTextTakesTheSizeOfAPlainLabel)
{
    InstallInterfaceFont();
    QString hugeLine;
    // Forty times six characters make a single line of 240 with no break in it, which is the case
    // that has to wrap.
    for (int i = 0; i < 40; ++i)
        hugeLine += QStringLiteral("слово ");
    const int widest = 400;
    for (const QString& text : {QStringLiteral("Готово"), QStringLiteral("Неверный пароль!\nЕщё строка, подлиннее."),
             Paragraphs(8), hugeLine}) {
        SCOPED_TRACE(text.left(20).toStdString());
        QLabel label;
        label.setTextFormat(Qt::PlainText);
        label.setText(text);
        // A label that fits keeps its natural size. One wider than 400 is wrapped, and its height
        // is then the one it needs at exactly that width.
        QSize expected = label.sizeHint();
        if (expected.width() > widest) {
            label.setWordWrap(true);
            expected = QSize(widest, label.heightForWidth(widest));
        }
        const BoxText boxText(text, widest, nullptr);
        EXPECT_EQ(boxText.size(), expected);
        EXPECT_EQ(boxText.toPlainText(), text);
    }
}

TEST(BoxAccessibility, TheTextIsReachedWithTabAndReadLineByLine)
{
    InstallInterfaceFont();
    // The 119 lines of thirty paragraphs cannot fit in a height of 300, so the box has to scroll.
    const QRect area(50, 40, 400, 300);
    bool reached = false;
    bool readOnly = false;
    bool selectable = false;
    QStringList lines;
    bool followed = false;
    // An ASSERT in here leaves the action alone, not the test. The box would then stay open until
    // the time limit of WhenModalOpens closes it.
    WhenModalOpens([&](QWidget* box) {
        auto* text = box->findChild<QTextEdit*>(QStringLiteral("text"));
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(qobject_cast<QPushButton*>(box->focusWidget())) << "the box opens on its button";
        QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
        reached = text->hasFocus();
        selectable = text->textInteractionFlags().testFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(text);
        readOnly = reader->state().readOnly;
        QAccessibleTextInterface* lineReader = reader->textInterface();
        ASSERT_NE(lineReader, nullptr);
        // The caret starts on the first line. Three presses of Down add the second, the third and
        // the empty line before the next paragraph, the four entries expected below.
        lines << LineAt(lineReader, lineReader->cursorPosition());
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(text, Qt::Key_Down);
            lines << LineAt(lineReader, lineReader->cursorPosition());
        }
        // The pane scrolls along with the caret, down to the last line.
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QScrollBar* bar = box->findChild<QScrollArea*>()->verticalScrollBar();
        // Without a range the bar would have its value and maximum both at 0 and the comparison
        // would pass with nothing scrolled.
        followed = bar->maximum() > 0 && bar->value() == bar->maximum();
        QTest::keyClick(text, Qt::Key_Escape);
    });
    WidgetMessageBoxes(area).ShowPlain(Paragraphs(30));
    EXPECT_TRUE(reached);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(selectable);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("     Абзац 1: первая строка."), QStringLiteral("Вторая строка."),
                         QStringLiteral("Третья строка абзаца."), QString()}));
    EXPECT_TRUE(followed);
}

} // namespace

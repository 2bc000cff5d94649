// The widget message boxes, shown for real and driven from a timer.
#include "child_process.h"
#include "form_style.h"
#include "message_box.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The file is flushed and closed when it goes out of scope, so the JSON is complete on disk before
// the caller starts a child that reads it. A failed open ends just this helper: the failure is
// recorded, and the calling test goes on.
void WriteJson(const QString& path, const char* json)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
}

// Each value picks the call that Show makes on WidgetMessageBoxes, so that a row of a test table
// can name a box.
enum class Form { Error, YesNo, YesNoDefaultNo, YesNoAll, Plain };

// Shows a box of the given form, laid out for `area` when one is given;
// error and plain boxes answer Ok.
MessageAnswer Show(Form form, const QString& text, std::optional<QRect> area = std::nullopt)
{
    // Without an area the box finds its own place, which the screen tests rely on. The calls below
    // return only once the box is closed, so a WhenModalOpens callback that closes it has to be
    // set before Show is called.
    WidgetMessageBoxes boxes = area ? WidgetMessageBoxes(*area) : WidgetMessageBoxes();
    switch (form) {
    case Form::Error: boxes.ShowError(text); return MessageAnswer::Ok;
    case Form::YesNo: return boxes.AskYesNo(text);
    case Form::YesNoDefaultNo: return boxes.AskYesNoDefaultNo(text);
    case Form::YesNoAll: return boxes.AskYesNoAll(text);
    case Form::Plain: boxes.ShowPlain(text); return MessageAnswer::Ok;
    }
    // Reached by no named form, since every case above returns; it gives the function a value on
    // the path after the switch.
    return MessageAnswer::Ok;
}

// The buttons of a box from left to right.
std::vector<QPushButton*> ButtonsLeftToRight(QWidget* box)
{
    // findChildren searches nested widgets too and follows the object tree, which says nothing
    // about where a button stands on the screen. Hence the sort by position.
    std::vector<QPushButton*> buttons;
    for (QPushButton* button : box->findChildren<QPushButton*>())
        buttons.push_back(button);
    // Buttons may sit in different parent widgets, so their own x values are not comparable; mapTo
    // puts every left edge into the coordinates of the box.
    std::sort(buttons.begin(), buttons.end(),
        [box](QPushButton* a, QPushButton* b) { return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x(); });
    return buttons;
}

// Draws the style's icon at its message box size and in the same pixel format that Look converts
// to, so that the two images can be compared with ==.
QImage StandardIcon(QStyle::StandardPixmap which)
{
    QStyle* style = QApplication::style();
    const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize);
    return style->standardIcon(which).pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether all of the document is in one character format, as plain text is;
// markup taken as markup would leave bold runs, links and the like.
bool OneCharacterFormat(const QTextDocument& document)
{
    // Collects the distinct formats. "Файл <b>a.txt</b>" read as markup gives a normal and a bold
    // fragment, so two formats and false; read as plain text it gives one. An empty document has
    // no fragments, so the count is 0 and the answer true.
    QList<QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (!formats.contains(fragment.fragment().charFormat()))
                formats.append(fragment.fragment().charFormat());
        }
    }
    return formats.size() <= 1;
}

// What a shown box looks like, taken while it is open.
struct BoxLook {
    QString caption;
    bool modal = false;
    QImage icon; // null when the box has no icon
    QString text;
    // Look sets PlainText or RichText from the document's content; AutoText remains only when the
    // box has no text widget.
    Qt::TextFormat textFormat = Qt::AutoText;
    QSize textSize;
    QStringList buttons; // left to right
    bool buttonsOverlap = false;
    QString defaultButton;
    QString focusButton;
    QRect geometry; // the frame
    QRect area;     // of the buttons, on the screen
    bool textScrolls = false;
};

// Must run while the box is open, since focus and geometry are read from the live widgets. The
// result holds values and no pointers, so it can be checked after the box is gone. The icon and
// the text are found by object name, and a missing one leaves its field at the default.
BoxLook Look(QWidget* box)
{
    BoxLook look;
    look.caption = box->windowTitle();
    // isModal is also true for a box that blocks just its parent window, so the modality is
    // checked as well.
    look.modal = box->isModal() && box->windowModality() == Qt::ApplicationModal;
    if (auto* icon = box->findChild<QLabel*>(QStringLiteral("icon")))
        look.icon = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    if (auto* text = box->findChild<QTextEdit*>(QStringLiteral("text"))) {
        look.text = text->toPlainText();
        look.textFormat = OneCharacterFormat(*text->document()) ? Qt::PlainText : Qt::RichText;
        look.textSize = text->size();
    }
    // The text's QTextEdit is a QAbstractScrollArea but not a QScrollArea, so it does not count
    // here; only a scroll area put around the content does.
    look.textScrolls = box->findChild<QScrollArea*>() != nullptr;
    // Starts left of the box, so the first button cannot count as overlapping. Later, a button at
    // 10 that is 75 wide sets the edge to 85: a next one at 85 just touches it, one at 80
    // overlaps.
    int rightEdge = -1;
    for (QPushButton* button : ButtonsLeftToRight(box)) {
        // Uniting with the empty starting rectangle gives the first button's own rectangle. Global
        // coordinates let the result be compared with a screen area.
        look.area |= QRect(button->mapToGlobal(QPoint()), button->size());
        look.buttons << button->text();
        const int left = button->mapTo(box, QPoint()).x();
        look.buttonsOverlap = look.buttonsOverlap || left < rightEdge;
        rightEdge = left + button->width();
        if (button->isDefault())
            look.defaultButton = button->text();
        if (button->hasFocus())
            look.focusButton = button->text();
    }
    look.geometry = box->frameGeometry();
    return look;
}

// Shows a box, takes its look, and closes it with Escape.
BoxLook LookAndEscape(
    Form form, const QString& text, MessageAnswer* answer = nullptr, std::optional<QRect> area = std::nullopt)
{
    BoxLook look;
    // Runs inside the modal loop of Show below, while the local look is still alive. The look has
    // to be taken before Escape, which closes the box.
    WhenModalOpens([&look](QWidget* box) {
        look = Look(box);
        // The key goes where a real key press would, to the focused widget, and to the box itself
        // when nothing has the focus.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
    });
    const MessageAnswer given = Show(form, text, area);
    if (answer)
        *answer = given;
    return look;
}

// What one form of box must show, and what Escape must answer. An empty icon means that the box
// must have none.
struct LookCase {
    Form form;
    QString caption;
    std::optional<QStyle::StandardPixmap> icon;
    QStringList buttons;
    QString defaultButton; // which also has the focus
    MessageAnswer escapeAnswer;
};

// googletest finds this by argument-dependent lookup, so it stays in the namespace of LookCase. A
// yes/no case prints as "2-button Warning".
void PrintTo(const LookCase& c, std::ostream* out)
{
    *out << c.buttons.size() << "-button " << c.caption.toStdString();
}

class MessageBoxLook : public testing::TestWithParam<LookCase> {};

TEST_P(MessageBoxLook, CaptionIconButtonsInOrderDefaultAndEscape)
{
    const LookCase& expected = GetParam();
    // If the style drew both icons alike, the icon check below could not tell an error box from a
    // warning.
    ASSERT_NE(StandardIcon(QStyle::SP_MessageBoxCritical), StandardIcon(QStyle::SP_MessageBoxWarning));

    // The order must not follow the desktop's reading direction either.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        // The direction is a setting of the whole application, so it is put back as soon as the
        // box has closed, before anything is checked. The expected button order is the same both
        // times: a mirrored box would read "&No", "&Yes" from the left and fail.
        QApplication::setLayoutDirection(direction);
        MessageAnswer answer = MessageAnswer::Ok;
        const BoxLook look = LookAndEscape(expected.form, QStringLiteral("Some text"), &answer);
        QApplication::setLayoutDirection(Qt::LeftToRight);

        EXPECT_EQ(look.caption, expected.caption);
        EXPECT_TRUE(look.modal);
        if (expected.icon)
            EXPECT_EQ(look.icon, StandardIcon(*expected.icon));
        else
            EXPECT_TRUE(look.icon.isNull());
        EXPECT_EQ(look.buttons, expected.buttons);
        EXPECT_FALSE(look.buttonsOverlap);
        EXPECT_EQ(look.defaultButton, expected.defaultButton);
        EXPECT_EQ(look.focusButton, expected.defaultButton);
        EXPECT_EQ(answer, expected.escapeAnswer);
    }
}

// Escape answers No to every question, even where Yes is the default button, and Ok where OK is
// the only one.
INSTANTIATE_TEST_SUITE_P(AllKinds, MessageBoxLook,
    testing::Values(LookCase{Form::Error, "Error", QStyle::SP_MessageBoxCritical, {"OK"}, "OK", MessageAnswer::Ok},
        LookCase{Form::YesNo, "Warning", QStyle::SP_MessageBoxWarning, {"&Yes", "&No"}, "&Yes", MessageAnswer::No},
        LookCase{
            Form::YesNoDefaultNo, "Warning", QStyle::SP_MessageBoxWarning, {"&Yes", "&No"}, "&No", MessageAnswer::No},
        LookCase{Form::YesNoAll, "Warning", QStyle::SP_MessageBoxWarning, {"&Yes", "&No", "N&o to All", "Yes to &All"},
            "&Yes", MessageAnswer::No},
        LookCase{Form::Plain, "Ulmavex 1.0", std::nullopt, {"OK"}, "OK", MessageAnswer::Ok}));

// How the user ends a question.
struct Gesture {
    // Says which of the other members count: button for ClickButton, key and modifiers for Key,
    // none for CloseBox. The 0 before a key in the table below just fills the place of button.
    enum Kind { ClickButton, Key, CloseBox } kind;
    int button = 0; // ClickButton: index from the left
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The name becomes the last part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
struct AnswerCase {
    const char* name;
    Form form;
    Gesture gesture;
    MessageAnswer expected;
};

void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

class MessageBoxAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxAnswer, GestureGivesAnswer)
{
    const AnswerCase& c = GetParam();
    // Holding the case by reference is fine, as the parameter outlives the test body and the
    // callback runs within Show.
    WhenModalOpens([&c](QWidget* box) {
        switch (c.gesture.kind) {
        case Gesture::ClickButton: {
            const std::vector<QPushButton*> buttons = ButtonsLeftToRight(box);
            // operator[] does not check its index, so a box with too few buttons has to be caught
            // here.
            ASSERT_LT(c.gesture.button, static_cast<int>(buttons.size()));
            QTest::mouseClick(buttons[c.gesture.button], Qt::LeftButton);
            break;
        }
        case Gesture::Key:
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, static_cast<Qt::Key>(c.gesture.key),
                c.gesture.modifiers);
            break;
        case Gesture::CloseBox:
            box->close(); // what the title-bar close button does
            break;
        }
    });
    // The callback set above acts while this call is waiting, and what it does to the box decides
    // the value returned.
    EXPECT_EQ(Show(c.form, QStringLiteral("Delete it?")), c.expected);
}

// Button indices follow the order on the screen: 0 Yes, 1 No, 2 No to All, 3 Yes to All. The
// letter after & in a caption answers without Alt too, so O picks "N&o to All" and A picks "Yes to
// &All". Closing the box counts as No, whatever the default is.
INSTANTIATE_TEST_SUITE_P(Questions, MessageBoxAnswer,
    testing::Values(AnswerCase{"YesNo_ClickYes", Form::YesNo, {Gesture::ClickButton, 0}, MessageAnswer::Yes},
        AnswerCase{"YesNo_ClickNo", Form::YesNo, {Gesture::ClickButton, 1}, MessageAnswer::No},
        AnswerCase{"YesNo_Enter", Form::YesNo, {Gesture::Key, 0, Qt::Key_Return}, MessageAnswer::Yes},
        AnswerCase{"YesNo_Close", Form::YesNo, {Gesture::CloseBox}, MessageAnswer::No},
        AnswerCase{"YesNo_LetterN", Form::YesNo, {Gesture::Key, 0, Qt::Key_N}, MessageAnswer::No},
        AnswerCase{"YesNo_AltN", Form::YesNo, {Gesture::Key, 0, Qt::Key_N, Qt::AltModifier}, MessageAnswer::No},
        AnswerCase{"YesNo_Escape", Form::YesNo, {Gesture::Key, 0, Qt::Key_Escape}, MessageAnswer::No},
        AnswerCase{"DefaultNo_ClickYes", Form::YesNoDefaultNo, {Gesture::ClickButton, 0}, MessageAnswer::Yes},
        AnswerCase{"DefaultNo_Enter", Form::YesNoDefaultNo, {Gesture::Key, 0, Qt::Key_Return}, MessageAnswer::No},
        AnswerCase{"DefaultNo_LetterY", Form::YesNoDefaultNo, {Gesture::Key, 0, Qt::Key_Y}, MessageAnswer::Yes},
        AnswerCase{"DefaultNo_Escape", Form::YesNoDefaultNo, {Gesture::Key, 0, Qt::Key_Escape}, MessageAnswer::No},
        AnswerCase{"DefaultNo_Close", Form::YesNoDefaultNo, {Gesture::CloseBox}, MessageAnswer::No},
        AnswerCase{"All_ClickYes", Form::YesNoAll, {Gesture::ClickButton, 0}, MessageAnswer::Yes},
        AnswerCase{"All_ClickNo", Form::YesNoAll, {Gesture::ClickButton, 1}, MessageAnswer::No},
        AnswerCase{"All_ClickNoToAll", Form::YesNoAll, {Gesture::ClickButton, 2}, MessageAnswer::NoToAll},
        AnswerCase{"All_ClickYesToAll", Form::YesNoAll, {Gesture::ClickButton, 3}, MessageAnswer::YesToAll},
        AnswerCase{"All_Enter", Form::YesNoAll, {Gesture::Key, 0, Qt::Key_Return}, MessageAnswer::Yes},
        AnswerCase{"All_Close", Form::YesNoAll, {Gesture::CloseBox}, MessageAnswer::No},
        AnswerCase{"All_LetterO", Form::YesNoAll, {Gesture::Key, 0, Qt::Key_O}, MessageAnswer::NoToAll},
        AnswerCase{"All_LetterA", Form::YesNoAll, {Gesture::Key, 0, Qt::Key_A}, MessageAnswer::YesToAll},
        AnswerCase{"All_LetterY", Form::YesNoAll, {Gesture::Key, 0, Qt::Key_Y}, MessageAnswer::Yes}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(MessageBoxText, CarriageReturnBreaksTheLineAndMarkupStaysText)
{
    // The two texts differ in one character, a space here and a carriage return below, so any
    // difference in size comes from the line break.
    const QString oneLine = QStringLiteral("Файл <b>a.txt</b> будет удален. Продолжать?");
    const QString twoLines = QStringLiteral("Файл <b>a.txt</b> будет удален.\rПродолжать?");

    const BoxLook single = LookAndEscape(Form::Plain, oneLine);
    const BoxLook broken = LookAndEscape(Form::Plain, twoLines);

    // The carriage return comes back as a line feed because it has become a real break in the
    // document; the tags are still there as letters.
    EXPECT_EQ(broken.text, QStringLiteral("Файл <b>a.txt</b> будет удален.\nПродолжать?"));
    EXPECT_EQ(broken.textFormat, Qt::PlainText);
    EXPECT_EQ(single.textFormat, Qt::PlainText);
    // Two line heights separate the cases: with a spacing of 13, the broken text must be at least
    // 26 high and the single line less than 26.
    const int lineSpacing = QFontMetrics(QApplication::font()).lineSpacing();
    EXPECT_GE(broken.textSize.height(), 2 * lineSpacing);
    EXPECT_LT(single.textSize.height(), 2 * lineSpacing);
    // The text is as wide as its longest line, and the break moves the last word off that line.
    EXPECT_LT(broken.textSize.width(), single.textSize.width());
}

TEST(MessageBoxSize, CentredOnTheScreenAndSizedToItsText)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString shortText = QStringLiteral("Готово");
    const QString longerText = QStringLiteral("Убедитесь, что он не защищен от записи и не используется.");
    QString hugeLine;
    // Forty times six characters make one line of 240, with spaces to wrap at.
    for (int i = 0; i < 40; ++i)
        hugeLine += QStringLiteral("слово ");

    const BoxLook small = LookAndEscape(Form::Error, shortText);
    const BoxLook wider = LookAndEscape(Form::Error, longerText);
    const BoxLook wrapped = LookAndEscape(Form::Error, hugeLine);

    for (const BoxLook* look : {&small, &wider, &wrapped}) {
        // Centres are whole numbers, so rounding may cost a pixel on each axis. On a screen 801
        // wide the centre is 400; a frame 100 wide placed at 350 ends at 449 and has its centre at
        // 399.
        EXPECT_LE((look->geometry.center() - screen.center()).manhattanLength(), 2)
            << "box at " << look->geometry.x() << ',' << look->geometry.y();
        EXPECT_TRUE(screen.contains(look->geometry));
    }
    EXPECT_GT(wider.geometry.width(), small.geometry.width());
    // A line wider than the screen allows is wrapped onto several lines.
    EXPECT_GE(wrapped.textSize.height(), 2 * QFontMetrics(QApplication::font()).lineSpacing());
    // Wrapping is layout only: no line feed gets into the text, and the space at the end is kept.
    EXPECT_EQ(wrapped.text, hugeLine);
}

// Paragraphs of the help's kind: an indented first line, a few more, an
// empty line between paragraphs.
QString LongText(int paragraphs)
{
    // n paragraphs give 4n - 1 lines, three for each and an empty one between neighbours: 3 lines
    // for 1 paragraph, 119 for 30. The size checks of the tests count on this.
    QStringList lines;
    for (int p = 1; p <= paragraphs; ++p) {
        if (p > 1)
            lines << QString();
        lines << QStringLiteral("     Абзац %1: первая строка.").arg(p) << QStringLiteral("Вторая строка.")
              << QStringLiteral("Третья строка абзаца.");
    }
    return lines.join(QLatin1Char('\r'));
}

TEST(MessageBoxPlace, FrameIsCentredOnTheArea)
{
    // Two of the areas start away from the origin, so a box that used the size of its area but not
    // its position would fail.
    for (const QRect area : {QRect(0, 0, 800, 600), QRect(37, 61, 500, 300), QRect(1000, 400, 640, 400)}) {
        SCOPED_TRACE(testing::Message() << area.x() << ',' << area.y() << ' ' << area.width() << 'x' << area.height());
        const BoxLook look = LookAndEscape(Form::YesNo, QStringLiteral("Продолжать?"), nullptr, area);
        // The area at 37,61 of 500 x 300 has its centre at 286,210. A distance of 1 allows one
        // pixel of rounding on one axis, not on both.
        EXPECT_LE((look.geometry.center() - area.center()).manhattanLength(), 1)
            << "frame at " << look.geometry.x() << ',' << look.geometry.y();
        EXPECT_TRUE(area.contains(look.geometry));
    }
}

TEST(MessageBoxSize, TallTextScrollsAndTheButtonsStayInTheArea)
{
    const QRect area(50, 40, 400, 300);
    // Boxes are drawn in the program's font, the application's once installed.
    InstallInterfaceFont();
    // Measured after the font is installed, since the limits below must use the spacing that the
    // boxes are drawn with.
    const int lineSpacing = QFontMetrics(QApplication::font()).lineSpacing();
    for (const int paragraphs : {1, 30}) {
        SCOPED_TRACE(testing::Message() << paragraphs << " paragraph(s)");
        const QString text = LongText(paragraphs);
        // A rough estimate that leaves out the buttons and the frame, which is enough because the
        // two counts lie far from the limit. With a spacing of 13, one paragraph needs 52 of the
        // 300 and thirty need 1560.
        const bool tall = 4 * paragraphs * lineSpacing > area.height();
        for (const Form form : {Form::Plain, Form::YesNo}) {
            BoxLook look;
            // Stays at -1 when the box has no scroll area, which is right for the short text.
            int scrollRange = -1;
            bool scrolledToTheEnd = false;
            WhenModalOpens([&](QWidget* box) {
                look = Look(box);
                if (auto* scroll = box->findChild<QScrollArea*>()) {
                    QScrollBar* bar = scroll->verticalScrollBar();
                    scrollRange = bar->maximum();
                    // The focus stays on a button, and the keys scroll.
                    QTest::keyClick(box->focusWidget(), Qt::Key_End);
                    scrolledToTheEnd = bar->value() == bar->maximum();
                }
                // Sent after End, so the scroll position has been read by the time the box closes.
                QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
            });
            Show(form, text, area);
            EXPECT_EQ(look.textScrolls, tall);
            EXPECT_TRUE(area.contains(look.geometry));
            EXPECT_TRUE(area.contains(look.area)) << "buttons out of reach";
            // The whole text must be in the box, including what is scrolled out of sight.
            EXPECT_EQ(look.text, QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
            // That is 4 * paragraphs - 1 lines, the count LongText makes, so a text cut to fit the
            // area would be too short.
            EXPECT_GE(look.textSize.height(), 4 * paragraphs * lineSpacing - lineSpacing) << "every line kept";
            if (tall) {
                // The range is the text height less the visible part. At a spacing of 13, 119
                // lines are 1547 high and at most 300 show, leaving over 1200, well above half.
                EXPECT_GT(scrollRange, look.textSize.height() / 2);
                EXPECT_TRUE(scrolledToTheEnd);
            }
        }
    }
}

// At twice the scale, a 1280 x 800 screen has room for 640 x 400 points,
// less than the help needs.
TEST(MessageBoxSize, LongTextFitsAScaledScreen)
{
    // The test runs in two processes, because Qt reads the platform and the scale when the
    // application starts. The parent writes the setup and starts the child; the child takes this
    // branch and returns before it could start another.
    if (ChildRole() == "scaled") {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // 1280 and 800 halved. On any other size the checks below would prove nothing, so the test
        // stops here.
        ASSERT_EQ(screen.size(), QSize(640, 400));
        // LongText(20) has 79 lines, which would fit into 400 points only at about 5 points each.
        const BoxLook look = LookAndEscape(Form::Plain, LongText(20));
        EXPECT_TRUE(look.textScrolls);
        EXPECT_TRUE(screen.contains(look.geometry));
        EXPECT_TRUE(screen.contains(look.area));
        return;
    }
    // Removed with its contents on leaving the test, so it has to outlive the child, which reads
    // the screen setup from it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WriteJson(folder.filePath("screen.json"),
        R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1280, "height": 800}]})");
    QProcessEnvironment environment;
    // Named from the child's folder: the colon of a Windows drive would end
    // the platform's argument.
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=screen.json");
    environment.insert("QT_SCALE_FACTOR", "2");
    EXPECT_TRUE(PassesInChild("scaled", environment, folder.path()));
}

// With two screens, a box goes to the one the main window is on, even when
// another window is the active one.
TEST(MessageBoxPlace, CentredOnTheMainWindowsScreen)
{
    if (ChildRole() == "two screens") {
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2);
        QMainWindow main;
        // The right-hand screen starts at x = 800, so a window from 1100 to 1399 lies wholly on
        // it.
        main.setGeometry(1100, 200, 300, 200);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        ASSERT_EQ(main.screen(), screens[1]);
        QWidget other;
        other.setGeometry(100, 100, 200, 100);
        other.show();
        // Makes the left screen the one with the active window, so that a box following the active
        // window would land on the wrong screen.
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        ASSERT_EQ(other.screen(), screens[0]);

        // No area is given, so the choice of screen is left to the box.
        const BoxLook look = LookAndEscape(Form::Error, QStringLiteral("Ошибка!"));
        const QRect area = screens[1]->availableGeometry();
        EXPECT_LE((look.geometry.center() - area.center()).manhattanLength(), 1)
            << "frame at " << look.geometry.x() << ',' << look.geometry.y();
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The screens differ in size as well as position, so centring by the size of the wrong one
    // would show too.
    WriteJson(folder.filePath("screens.json"), R"({"screens": [
        {"name": "Left", "x": 0, "y": 0, "width": 800, "height": 600},
        {"name": "Right", "x": 800, "y": 0, "width": 1024, "height": 768}]})");
    QProcessEnvironment environment;
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    EXPECT_TRUE(PassesInChild("two screens", environment, folder.path()));
}

TEST(MessageBoxSeam, ReplacementIsUsedUntilRemoved)
{
    // The default must be in place at the start; a replacement left over from another test would
    // make the checks below meaningless.
    ASSERT_NE(dynamic_cast<WidgetMessageBoxes*>(&Messages()), nullptr);
    ScriptedMessageBoxes first;
    ScriptedMessageBoxes second;
    EXPECT_EQ(SetMessageBoxes(&first), nullptr);
    EXPECT_EQ(&Messages(), &first);
    // Each call hands back the replacement it ends, or null when there was none, so a caller can
    // restore it.
    EXPECT_EQ(SetMessageBoxes(&second), &first);
    EXPECT_EQ(&Messages(), &second);
    // Null brings back the widget boxes and not the first replacement, since replacements do not
    // stack. It also takes the local second out of use before it is destroyed.
    EXPECT_EQ(SetMessageBoxes(nullptr), &second);
    EXPECT_NE(dynamic_cast<WidgetMessageBoxes*>(&Messages()), nullptr);
}

} // namespace

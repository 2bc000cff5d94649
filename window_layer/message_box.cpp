#include "message_box.h"

#include "accessible_widgets.h"
#include "box_text.h"
#include "form_style.h"
#include "window_frame.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

struct BoxButton {
    const char* text;
    MessageAnswer answer;
};

constexpr BoxButton OkButton[] = {{"OK", MessageAnswer::Ok}};
constexpr BoxButton YesNoButtons[] = {
    {"&Yes", MessageAnswer::Yes},
    {"&No", MessageAnswer::No},
};
constexpr BoxButton YesNoAllButtons[] = {
    {"&Yes", MessageAnswer::Yes},
    {"&No", MessageAnswer::No},
    {"N&o to All", MessageAnswer::NoToAll},
    {"Yes to &All", MessageAnswer::YesToAll},
};

// Narrowest width of a button, as in the system's own message boxes.
constexpr int MinButtonWidth = 75;

// Our texts separate lines with a bare carriage return; a label breaks lines
// only at "\n".
QString ScreenText(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// Where boxes go when no area is given: the available area of the screen the
// main window is on.
QRect ScreenArea()
{
    if (QScreen* screen = ProgramScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 640, 480);
}

// Fewest lines of text a scrolling box shows at once.
constexpr int MinScrolledLines = 3;

// A message box laid out by hand rather than through QMessageBox: a button
// box there sorts its buttons by role and by the desktop's conventions, while
// ours must stay in the order they are given.
class MessageDialog final : public QDialog {
public:
    MessageDialog(const QString& caption, std::optional<QStyle::StandardPixmap> icon, const QString& text,
        std::span<const BoxButton> buttons, std::size_t defaultButton, MessageAnswer escapeAnswer, const QRect& area)
        : area_(area), escapeAnswer_(escapeAnswer), answer_(escapeAnswer)
    {
        // The box is measured in the program's font even when it comes up
        // before any window.
        InstallInterfaceFont();
        // A screen reader reads an alert's text as soon as the box opens.
        ExposeAsAlert(*this, ScreenText(text));
        setWindowTitle(caption);
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
        // Our texts are Russian and the buttons keep their order on every
        // desktop, so the box never follows a right-to-left desktop.
        setLayoutDirection(Qt::LeftToRight);

        auto* textRow = new QHBoxLayout;
        // Gaps in proportion to the font, whatever the style says.
        textRow->setSpacing(fontMetrics().averageCharWidth() * 2);
        if (icon) {
            auto* iconLabel = new QLabel(this);
            iconLabel->setObjectName(QStringLiteral("icon"));
            const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            iconLabel->setPixmap(
                style()->standardIcon(*icon, nullptr, this).pixmap(QSize(size, size), devicePixelRatio()));
            iconLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            textRow->addWidget(iconLabel, 0, Qt::AlignTop);
        }

        // The box grows with its text; only lines wider than most of the
        // area are wrapped.
        auto* boxText = new BoxText(ScreenText(text), area_.width() * 5 / 8, this);
        boxText->setObjectName(QStringLiteral("text"));
        textRow->addWidget(boxText, 1, Qt::AlignTop);

        auto* buttonRow = new QHBoxLayout;
        buttonRow->addStretch(1);
        int buttonWidth = MinButtonWidth;
        for (const BoxButton& entry : buttons) {
            auto* button = new QPushButton(QString::fromLatin1(entry.text), this);
            buttonWidth = std::max(buttonWidth, button->sizeHint().width());
            buttonRow->addWidget(button);
            const MessageAnswer answer = entry.answer;
            connect(button, &QPushButton::clicked, this, [this, answer] { Finish(answer); });
            buttons_.push_back(button);
        }
        buttonRow->addStretch(1);
        for (QPushButton* button : buttons_)
            button->setMinimumWidth(buttonWidth);

        // The default button answers Enter and has the focus.
        buttons_.at(defaultButton)->setDefault(true);
        buttons_.at(defaultButton)->setFocus();

        auto* layout = new QVBoxLayout(this);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addLayout(textRow);
        layout->addSpacing(fontMetrics().height());
        layout->addLayout(buttonRow);
        adjustSize();

        // A box taller than the area, frame included, shows its text in a
        // scrolling pane short enough for the whole box to fit.
        const QMargins frame = FrameMargins(*this, FrameReference());
        const int excess = height() + frame.top() + frame.bottom() - area_.height();
        if (excess > 0) {
            ScrollText(textRow, boxText, excess);
            adjustSize();
        }

        // Placed before it appears, with the frame it is expected to get;
        // placed again with the real frame once the window system has framed
        // it.
        CentreFrame();
        PlaceAgainWhenFramed(*this, [this] { CentreFrame(); });
    }

    MessageAnswer Run()
    {
        exec();
        return answer_;
    }

    // Escape and the title-bar close button both end up here.
    void reject() override { Finish(escapeAnswer_); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // As in the system's message boxes, the underlined letter of a
        // button chooses it without Alt.
        if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
            for (QPushButton* button : buttons_) {
                const QKeySequence mnemonic = button->shortcut();
                if (!mnemonic.isEmpty() && mnemonic[0].key() == event->key()) {
                    button->animateClick();
                    return;
                }
            }
            // With the focus on a button, the keys that move through a text
            // scroll it from there (in the text itself they move the caret).
            if (scroll_ && ScrollByKey(event->key()))
                return;
        }
        QDialog::keyPressEvent(event);
    }

    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }

private:
    // A shown window of the program whose frame a new box will get too.
    static const QWidget* FrameReference()
    {
        if (const QWidget* main = ProgramMainWindow())
            return main;
        return QApplication::activeWindow();
    }

    void ScrollText(QHBoxLayout* textRow, BoxText* boxText, int excess)
    {
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName(QStringLiteral("textScroll"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll_->setFocusPolicy(Qt::NoFocus);
        scroll_->viewport()->setAutoFillBackground(false);
        const QSize textSize = boxText->size();
        delete textRow->replaceWidget(boxText, scroll_, Qt::FindDirectChildrenOnly);
        textRow->setAlignment(scroll_, Qt::AlignTop);
        // The text keeps its size, and with it its lines and paragraphs.
        scroll_->setWidget(boxText);
        scroll_->setFixedSize(
            textSize.width() + scroll_->verticalScrollBar()->sizeHint().width(), Shortened(textSize.height(), excess));
        // The pane follows the caret as the arrows move it through the text.
        connect(boxText, &QTextEdit::cursorPositionChanged, this, [this, boxText] {
            const QRect caret = boxText->cursorRect();
            scroll_->ensureVisible(caret.center().x(), caret.center().y(), 0, caret.height());
        });
    }

    // A text pane of `height` made `excess` pixels shorter, yet not below a
    // few lines.
    int Shortened(int height, int excess) const
    {
        const int fewLines = fontMetrics().lineSpacing() * MinScrolledLines;
        return std::max(height - excess, std::min(fewLines, height));
    }

    bool ScrollByKey(int key)
    {
        QScrollBar* bar = scroll_->verticalScrollBar();
        switch (key) {
        case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
        case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
        case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
        case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
        case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); return true;
        case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); return true;
        default: return false;
        }
    }

    // Centres the box on the area, frame included: the box's own frame once
    // it has one, until then the one the program's windows have. A real
    // frame larger than expected shortens the scrolling text to fit.
    void CentreFrame()
    {
        const QMargins frame = FrameMargins(*this, FrameReference());
        const int excess = height() + frame.top() + frame.bottom() - area_.height();
        if (scroll_ && excess > 0) {
            scroll_->setFixedHeight(Shortened(scroll_->height(), excess));
            adjustSize();
        }
        move(CentredTopLeft(size().grownBy(frame), area_));
    }

    void Finish(MessageAnswer answer)
    {
        answer_ = answer;
        done(QDialog::Accepted);
    }

    std::vector<QPushButton*> buttons_;
    QScrollArea* scroll_ = nullptr;
    QRect area_;
    MessageAnswer escapeAnswer_;
    MessageAnswer answer_;
};

MessageAnswer ShowBox(const std::optional<QRect>& area, const QString& caption,
    std::optional<QStyle::StandardPixmap> icon, const QString& text, std::span<const BoxButton> buttons,
    std::size_t defaultButton, MessageAnswer escapeAnswer)
{
    MessageDialog box(caption, icon, text, buttons, defaultButton, escapeAnswer, area ? *area : ScreenArea());
    return box.Run();
}

MessageBoxes* installedReplacement = nullptr;

} // namespace

void WidgetMessageBoxes::ShowError(const QString& text)
{
    ShowBox(area_, QStringLiteral("Error"), QStyle::SP_MessageBoxCritical, text, OkButton, 0, MessageAnswer::Ok);
}

MessageAnswer WidgetMessageBoxes::AskYesNo(const QString& text)
{
    return ShowBox(
        area_, QStringLiteral("Warning"), QStyle::SP_MessageBoxWarning, text, YesNoButtons, 0, MessageAnswer::No);
}

MessageAnswer WidgetMessageBoxes::AskYesNoDefaultNo(const QString& text)
{
    return ShowBox(
        area_, QStringLiteral("Warning"), QStyle::SP_MessageBoxWarning, text, YesNoButtons, 1, MessageAnswer::No);
}

MessageAnswer WidgetMessageBoxes::AskYesNoAll(const QString& text)
{
    return ShowBox(
        area_, QStringLiteral("Warning"), QStyle::SP_MessageBoxWarning, text, YesNoAllButtons, 0, MessageAnswer::No);
}

void WidgetMessageBoxes::ShowPlain(const QString& text)
{
    ShowBox(area_, QString::fromLatin1(ApplicationTitle), std::nullopt, text, OkButton, 0, MessageAnswer::Ok);
}

MessageBoxes& Messages()
{
    static WidgetMessageBoxes widgetBoxes;
    return installedReplacement ? *installedReplacement : widgetBoxes;
}

MessageBoxes* SetMessageBoxes(MessageBoxes* replacement)
{
    return std::exchange(installedReplacement, replacement);
}

void RunReportingExceptions(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        Messages().ShowError(QStringLiteral("Ошибка!\rОперация прервана: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        Messages().ShowError(QStringLiteral("Ошибка!\rОперация прервана."));
    }
}

#include "message_box.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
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

constexpr BoxButton kOkButton[] = {{"OK", MessageAnswer::Ok}};
constexpr BoxButton kYesNoButtons[] = {
    {"&Yes", MessageAnswer::Yes},
    {"&No", MessageAnswer::No},
};
constexpr BoxButton kYesNoAllButtons[] = {
    {"&Yes", MessageAnswer::Yes},
    {"&No", MessageAnswer::No},
    {"N&o to All", MessageAnswer::NoToAll},
    {"Yes to &All", MessageAnswer::YesToAll},
};

// Narrowest width of a button, as in the system's own message boxes.
constexpr int kMinButtonWidth = 75;

// Our texts separate lines with a bare carriage return; a label breaks lines
// only at "\n".
QString ScreenText(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QScreen* ScreenForBox()
{
    if (QWidget* active = QApplication::activeWindow())
        if (QScreen* screen = active->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

// A message box laid out by hand rather than through QMessageBox: a button
// box there sorts its buttons by role and by the desktop's conventions, while
// ours must stay in the order they are given.
class MessageDialog final : public QDialog {
public:
    MessageDialog(const QString& caption, std::optional<QStyle::StandardPixmap> icon,
                  const QString& text, std::span<const BoxButton> buttons,
                  MessageAnswer escapeAnswer)
        : escapeAnswer_(escapeAnswer), answer_(escapeAnswer)
    {
        setWindowTitle(caption);
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
        // Our texts are Russian and the buttons keep their order on every
        // desktop, so the box never follows a right-to-left desktop.
        setLayoutDirection(Qt::LeftToRight);

        QScreen* screen = ScreenForBox();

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

        auto* textLabel = new QLabel(this);
        textLabel->setObjectName(QStringLiteral("text"));
        textLabel->setTextFormat(Qt::PlainText);
        textLabel->setText(ScreenText(text));
        textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The box grows with its text; only lines wider than most of the
        // screen are wrapped.
        const int widest = screen ? screen->availableGeometry().width() * 5 / 8 : 640;
        if (textLabel->sizeHint().width() > widest) {
            textLabel->setWordWrap(true);
            textLabel->setFixedSize(widest, textLabel->heightForWidth(widest));
        }
        textRow->addWidget(textLabel, 1);

        auto* buttonRow = new QHBoxLayout;
        buttonRow->addStretch(1);
        int buttonWidth = kMinButtonWidth;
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

        // The first button answers Enter and has the focus.
        buttons_.front()->setDefault(true);
        buttons_.front()->setFocus();

        auto* layout = new QVBoxLayout(this);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addLayout(textRow);
        layout->addSpacing(fontMetrics().height());
        layout->addLayout(buttonRow);

        screen_ = screen;
        adjustSize();
        CentreOnScreen();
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
        }
        QDialog::keyPressEvent(event);
    }

    void showEvent(QShowEvent* event) override
    {
        // Now that the window exists its frame is known; centre it again,
        // frame included.
        CentreOnScreen();
        QDialog::showEvent(event);
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }

private:
    void CentreOnScreen()
    {
        if (!screen_)
            return;
        QRect frame = frameGeometry();
        frame.moveCenter(screen_->availableGeometry().center());
        move(frame.topLeft());
    }

    void Finish(MessageAnswer answer)
    {
        answer_ = answer;
        done(QDialog::Accepted);
    }

    std::vector<QPushButton*> buttons_;
    QPointer<QScreen> screen_;
    MessageAnswer escapeAnswer_;
    MessageAnswer answer_;
};

MessageAnswer ShowBox(const QString& caption, std::optional<QStyle::StandardPixmap> icon,
                      const QString& text, std::span<const BoxButton> buttons,
                      MessageAnswer escapeAnswer)
{
    MessageDialog box(caption, icon, text, buttons, escapeAnswer);
    return box.Run();
}

MessageBoxes* installedReplacement = nullptr;

} // namespace

void WidgetMessageBoxes::ShowError(const QString& text)
{
    ShowBox(QStringLiteral("Error"), QStyle::SP_MessageBoxCritical, text, kOkButton,
            MessageAnswer::Ok);
}

MessageAnswer WidgetMessageBoxes::AskYesNo(const QString& text)
{
    return ShowBox(QStringLiteral("Warning"), QStyle::SP_MessageBoxWarning, text, kYesNoButtons,
                   MessageAnswer::No);
}

MessageAnswer WidgetMessageBoxes::AskYesNoAll(const QString& text)
{
    return ShowBox(QStringLiteral("Warning"), QStyle::SP_MessageBoxWarning, text,
                   kYesNoAllButtons, MessageAnswer::No);
}

void WidgetMessageBoxes::ShowPlain(const QString& text)
{
    ShowBox(QString::fromLatin1(kApplicationTitle), std::nullopt, text, kOkButton,
            MessageAnswer::Ok);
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
        Messages().ShowError(
            QStringLiteral("Ошибка!\rОперация прервана: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        Messages().ShowError(QStringLiteral("Ошибка!\rОперация прервана."));
    }
}

#include "password_edit.h"

#include "accessible_password.h"
#include "accessible_widgets.h"
#include "cp1251.h"
#include "keystream.h"
#include "secure_zero.h"

#include <QKeyEvent>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QToolTip>
#include <QValidator>
#include <stdexcept>
#include <utility>

namespace {

class Cp1251Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Unit by unit, making no copy of the text: a surrogate, half of a
        // character beyond the BMP, is never a windows-1251 character.
        for (QChar c : std::as_const(input)) {
            if (!IsCp1251Character(c.unicode()))
                return Invalid;
        }
        return Acceptable;
    }
};

// Masks with "*" instead of the style's dot.
class StarMaskStyle : public QProxyStyle {
public:
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

PasswordEdit::PasswordEdit(QWidget* parent) : QLineEdit(parent)
{
    auto* style = new StarMaskStyle;
    style->setParent(this);
    setStyle(style);
    SetAcceptsAnyCharacter(false);
    setMaxLength(MaxPasswordLength);
    setEchoMode(QLineEdit::Password);
    connect(this, &QLineEdit::inputRejected, this, &PasswordEdit::ExplainRefusal);
    ExposeAsPasswordBox(*this);
    Forget();
}

void PasswordEdit::SetMasked(bool masked)
{
    setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void PasswordEdit::SetAcceptsAnyCharacter(bool any)
{
    if (any == AcceptsAnyCharacter())
        return;
    const QValidator* old = validator();
    setValidator(any ? nullptr : new Cp1251Validator(this));
    delete old;
}

namespace {
// Appends the UTF-8 of the text to `bytes`, which has room for it.
void AppendUtf8(const QString& text, std::string& bytes)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xc0 | c >> 6);
            bytes += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xe0 | c >> 12);
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3f));
            bytes += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            bytes += static_cast<char>(0xf0 | c >> 18);
            bytes += static_cast<char>(0x80 | (c >> 12 & 0x3f));
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3f));
            bytes += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
}
} // namespace

void PasswordEdit::CopyPasswordTo(std::string& bytes) const
{
    const QString typed = text();
    SecureClear(bytes);
    if (AcceptsAnyCharacter()) {
        // A UTF-16 unit takes at most three bytes of UTF-8 (a pair, four).
        bytes.reserve(static_cast<std::size_t>(typed.size()) * 3);
        AppendUtf8(typed, bytes);
        return;
    }
    // Room for the whole password first: growing the string on the way
    // would leave partial copies in freed memory.
    bytes.reserve(static_cast<std::size_t>(typed.size()));
    for (QChar c : typed) {
        const auto byte = Cp1251ByteOf(c.unicode());
        if (!byte) {
            SecureClear(bytes);
            throw std::runtime_error("the password holds a character windows-1251 cannot hold");
        }
        bytes += static_cast<char>(*byte);
    }
}

void PasswordEdit::Forget()
{
    // Overwriting the buffers is no typing: a screen reader hears nothing of
    // it.
    const QuietPasswordBox quiet(*this);
    // text() and displayText() share the buffers the edit box keeps: the text
    // itself and the text laid out on the screen, which Qt may keep as a copy
    // of its own while the characters are shown. Zeroing them through these
    // handles reaches those buffers, which emptying the box would free with
    // the characters still in them.
    const QString kept[] = {text(), displayText()};
    for (const QString& shared : kept)
        SecureZero(const_cast<QChar*>(shared.constData()), static_cast<std::size_t>(shared.size()) * sizeof(QChar));
    {
        // The undo history keeps every typed or removed character in an
        // entry of its own, and emptying the box only marks the entries as
        // unused. Edits of zero characters overwrite them: as many entries
        // as typing the longest password, removing it and typing it again
        // make. Nobody is told about these edits.
        const QSignalBlocker quiet(this);
        const QString zeros(MaxPasswordLength, QChar(0));
        setText(QString());
        insert(zeros);
        selectAll();
        insert(zeros);
    }
    // setText, unlike clear(), records no undo steps and drops the ones there
    // are. The empty text it sets already has room for the longest password,
    // so typing never moves the text and leaves no partial copy behind.
    QString room;
    room.reserve(MaxPasswordLength);
    setText(room);
}

QString PasswordEdit::RefusedCharacterHint()
{
    return QStringLiteral("Этот символ нельзя использовать в пароле.");
}

QString PasswordEdit::TooLongHint()
{
    return QStringLiteral("Пароль не может быть длиннее %1 символов.").arg(MaxPasswordLength);
}

void PasswordEdit::keyPressEvent(QKeyEvent* event)
{
    if (!AcceptsAnyCharacter() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QString typed = event->text();
        for (QChar c : typed) {
            if (!IsCp1251Character(c.unicode())) {
                event->accept();
                ExplainRefusal();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void PasswordEdit::ExplainRefusal()
{
    const QString hint = text().size() >= maxLength() ? TooLongHint() : RefusedCharacterHint();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), hint, this, rect(), 3000);
    // The tooltip is not read out: the hint is announced as well.
    Announce(*this, hint);
}

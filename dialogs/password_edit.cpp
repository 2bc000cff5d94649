#include "password_edit.h"

#include "accessible_password.h"
#include "cp1251.h"
#include "keystream.h"

#include <QProxyStyle>
#include <QToolTip>
#include <QValidator>
#include <stdexcept>

namespace {

class Cp1251Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        for (char32_t c : input.toUcs4()) {
            if (!IsCp1251Character(c))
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
    setValidator(new Cp1251Validator(this));
    setMaxLength(MaxPasswordLength);
    setEchoMode(QLineEdit::Password);
    connect(this, &QLineEdit::inputRejected, this, &PasswordEdit::ExplainRefusal);
    ExposeAsPasswordBox(*this);
}

void PasswordEdit::SetMasked(bool masked)
{
    setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

std::string PasswordEdit::PasswordBytes() const
{
    auto bytes = Utf8ToCp1251(text().toStdString());
    if (!bytes)
        throw std::runtime_error("the password holds a character windows-1251 cannot hold");
    return *bytes;
}

QString PasswordEdit::RefusedCharacterHint()
{
    return QStringLiteral("Этот символ нельзя использовать в пароле.");
}

QString PasswordEdit::TooLongHint()
{
    return QStringLiteral("Пароль не может быть длиннее %1 символов.").arg(MaxPasswordLength);
}

void PasswordEdit::ExplainRefusal()
{
    const QString hint = text().size() >= maxLength() ? TooLongHint() : RefusedCharacterHint();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), hint, this, rect(), 3000);
}

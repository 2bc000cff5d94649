/*
 * Gives a window the shared font and a filled button-coloured background.
 */
#include "form_style.h"

#include <QFont>
#include <QWidget>

void ApplyFormStyle(QWidget* window)
{
    // A static's initialiser runs once, so further windows do not insert the substitutes again.
    static const bool substituted = [] {
        QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans"});
        return true;
    }();
    (void)substituted;
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    window->setFont(font);
    window->setBackgroundRole(QPalette::Button);
    window->setAutoFillBackground(true);
}

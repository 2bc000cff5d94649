#include "form_style.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStringList>
#include <QWidget>

// Q_INIT_RESOURCE declares a function, so it has to be used outside any
// namespace. The resource lives in a static library, where nothing else would
// pull it into the program.
static void LoadInterfaceFontResource()
{
    Q_INIT_RESOURCE(interface_font);
}

namespace {

const QString FormFamily = QStringLiteral("MS Sans Serif");
constexpr int FormPixelSize = 11;

const char* const BuiltInFaces[] = {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"};

// Installed families with Cyrillic glyphs and metrics close to the built-in
// one, for the unlikely case that it cannot be loaded.
const char* const InstalledStandIns[] = {"Liberation Sans", "Arimo", "DejaVu Sans"};

} // namespace

QFont FormFont()
{
    QFont font(FormFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(FormPixelSize);
    return font;
}

QString InstallInterfaceFont()
{
    static const QString builtInFamily = [] {
        LoadInterfaceFontResource();
        QString family;
        for (const char* face : BuiltInFaces) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(face));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (family.isEmpty() && !families.isEmpty())
                family = families.front();
        }
        if (family.isEmpty())
            qWarning("the built-in interface font could not be loaded");

        QStringList standIns;
        if (!family.isEmpty())
            standIns << family;
        for (const char* name : InstalledStandIns) {
            if (!standIns.contains(QLatin1String(name)))
                standIns << QString::fromLatin1(name);
        }
        // Replaces any list set before, so that the built-in family comes first.
        QFont::removeSubstitutions(FormFamily);
        QFont::insertSubstitutions(FormFamily, standIns);
        QApplication::setFont(FormFont());
        return family;
    }();
    return builtInFamily;
}

void ApplyFormStyle(QWidget* window)
{
    InstallInterfaceFont();
    window->setFont(FormFont());
    window->setBackgroundRole(QPalette::Button);
    window->setAutoFillBackground(true);
}

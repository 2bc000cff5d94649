// Ulmavex: protects single files with a password.
#include "Unit1.h"
#include "program.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ulmavex"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    // The interface is Russian, so Qt's own file dialogs speak Russian too.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    CreateForms();
    Form1->show();
    const int status = application.exec();
    DestroyForms();
    return status;
}

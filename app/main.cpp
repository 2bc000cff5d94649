// Ulmavex: protects single files with a password.
#include "Unit1.h"
#include "command_line.h"
#include "console_text.h"
#include "file_size_signal.h"
#include "non_dumpable.h"
#include "program.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace {

// Help and version need no display, so they are answered before Qt takes its
// own options (-platform and the like) out of the arguments.
bool AnsweredWithoutWindow(const CommandLine& command)
{
    if (command.action != CommandLine::Action::PrintHelp && command.action != CommandLine::Action::PrintVersion)
        return false;
    PrintText(stdout, command.text);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!IgnoreFileSizeSignal())
        std::perror("ulmavex: cannot ignore SIGXFSZ");
    if (!MakeProcessNonDumpable())
        std::perror("ulmavex: cannot keep memory out of core dumps");
    if (AnsweredWithoutWindow(ParseCommandLine(ArgumentsOf(argc, argv))))
        return 0;

    QApplication application(argc, argv);
#ifdef _WIN32
    // The windows are laid out for Fusion's metrics, which a Linux desktop
    // gives them unless its user chose another style; Windows would take its
    // native style, which draws a group box's title on its frame and sizes
    // check boxes its own way.
    QApplication::setStyle(QStringLiteral("Fusion"));
#endif
    QApplication::setApplicationName(QStringLiteral("Ulmavex"));
    QApplication::setApplicationVersion(QStringLiteral(ULMAVEX_VERSION));
    // Ties the window to its menu entry (the Wayland app id), so the desktop
    // shows the entry's name and icon for it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ulmavex.Ulmavex"));

    // The application has taken Qt's own options out of argc and argv; file
    // names are read from what is left, as bytes.
    const CommandLine command = ParseCommandLine(ArgumentsOf(argc, argv));
    if (AnsweredWithoutWindow(command))
        return 0;
    if (command.action == CommandLine::Action::Refuse) {
        PrintText(stderr, command.text);
        return 1;
    }

    // The interface is Russian, so Qt's own file dialogs speak Russian too.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    CreateForms();
    Form1->show();
    // Files named on the command line ("Open with" in a file manager) are
    // opened from the event loop, over the window already on screen.
    Form1->OpenFiles(command.files);
    const int status = application.exec();
    DestroyForms();
    return status;
}

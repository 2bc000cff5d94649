/*
 * Returns the program's arguments as UTF-8, taken from Qt once the application object exists and
 * from the Windows command line before that; the parameters go unused.
 */
#include "command_line.h"

#include <QCoreApplication>
#include <QStringList>

#include <windows.h>
#include <shellapi.h>

namespace {

QStringList SystemCommandLine()
{
    QStringList texts;
    int count = 0;
    // The words come as one block, released by a single LocalFree; a null result leaves the list
    // empty.
    if (LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            texts.append(QString::fromWCharArray(words[i]));
        ::LocalFree(words);
    }
    return texts;
}

} // namespace

QList<QByteArray> ArgumentsOf(int, char**)
{
    // Once the application exists, its list lacks Qt's own options.
    const QStringList texts = QCoreApplication::instance() ? QCoreApplication::arguments() : SystemCommandLine();
    QList<QByteArray> arguments;
    for (const QString& text : texts)
        arguments.append(text.toUtf8());
    return arguments;
}

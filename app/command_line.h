#pragma once

#include <QString>
#include <QStringList>

// What the program is asked to do by its command line.
struct CommandLine {
    enum class Action {
        Start,        // show the window, then open `files` in turn
        PrintHelp,    // print `text` on standard output and end with 0
        PrintVersion, // the same, with the version
        Refuse,       // print `text` on standard error and end with 1
    };
    Action action = Action::Start;
    QStringList files; // absolute paths, in the order given
    QString text;
};

// Reads the arguments as QCoreApplication::arguments() gives them, the
// program's name first:
//   ulmavex [-h | --help] [-v | --version] [--] [FILE...]
// Help wins over the version and over everything else; an unknown option
// refuses to start. A FILE may also be a file: URL, as file managers pass
// them; relative names are taken from the current folder.
CommandLine ParseCommandLine(const QStringList& arguments);

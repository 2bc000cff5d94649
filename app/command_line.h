#pragma once

#include "file_path.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the program is asked to do by its command line.
struct CommandLine {
    enum class Action {
        Start,        // show the window, then open `files` in turn
        PrintHelp,    // print `text` on standard output and end with 0
        PrintVersion, // the same, with the version
        Refuse,       // print `text` on standard error and end with 1
    };
    Action action = Action::Start;
    QList<FilePath> files; // absolute paths, in the order given
    QString text;
};

// Reads the arguments as the program got them, the program's name first:
//   ulmavex [-h | --help] [-v | --version] [--] [FILE...]
// Help wins over the version and over everything else; an unknown option
// refuses to start. A FILE that names an existing file is that file; else it
// may be a URL of a local file, file:///path or file://localhost/path, as
// file managers pass them (any other file: URL stays the name it is, which
// names no file); relative names are taken from the current folder. The files keep
// the bytes they were given in, UTF-8 or not.
CommandLine ParseCommandLine(const QList<QByteArray>& arguments);

// The arguments of main(), as bytes. On Windows they are taken from the
// system's UTF-16 command line (argv has them in the ANSI code page, which
// loses what it cannot show), as UTF-8, less the options QApplication took
// out once it exists.
QList<QByteArray> ArgumentsOf(int argc, char** argv);

#pragma once

#include <QStringList>

// The help text's paragraph on deleting files, line by line: the places where
// overwriting cannot reach the old data differ from system to system, and
// each build takes its own (app/posix/, app/win32/).
QStringList WipeHelpLines();

#pragma once

#include <QString>

#include <cstdio>

// Writes `text` to standard output or error as the console or file it leads
// to reads it: UTF-8 on POSIX systems (and into files and pipes on Windows),
// UTF-16 through the console's own call in a Windows console, whose code
// page would garble the Russian texts.
void PrintText(std::FILE* stream, const QString& text);

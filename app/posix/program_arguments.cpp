/*
 * Copies each argument's bytes, so the list doesn't depend on argv afterwards.
 */
#include "command_line.h"

QList<QByteArray> ArgumentsOf(int argc, char** argv)
{
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

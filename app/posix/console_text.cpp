/*
 * Writes the text as 8-bit bytes and flushes the stream at once.
 */
#include "console_text.h"

void PrintText(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

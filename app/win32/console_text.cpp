/*
 * Writes text to a console as UTF-16 through the Windows API, and to a file or pipe as UTF-8 bytes
 * through the stream.
 */
#include "console_text.h"

#include <windows.h>

#include <io.h>

void PrintText(std::FILE* stream, const QString& text)
{
    // Text still buffered in the stream goes out first; WriteConsoleW bypasses that buffer and
    // would overtake it.
    std::fflush(stream);
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        // The console wants CR LF.
        const std::wstring wide = QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdWString();
        DWORD written = 0;
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

#pragma once

#include <span>

// The help text's paragraph on deleting files, line by line (UTF-8): the
// places where overwriting cannot reach the old data differ from system to
// system. Both are built everywhere, so that either can be checked; the help
// text takes this system's (WipeHelpLineTexts).
std::span<const char* const> LinuxWipeHelpLines();
std::span<const char* const> WindowsWipeHelpLines();

inline std::span<const char* const> WipeHelpLineTexts()
{
#ifdef _WIN32
    return WindowsWipeHelpLines();
#else
    return LinuxWipeHelpLines();
#endif
}

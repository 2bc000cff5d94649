// ulmavex.exe is a window program: Windows gives it no console, and standard
// output and error lead nowhere unless its starter redirected them. Started
// from a console (cmd.exe, PowerShell), it writes --help, --version and its
// refusals there, as the Linux program does in a terminal: before main runs,
// output that leads nowhere is sent to the console of the parent process, if
// it has one. Output redirected to a file or a pipe is left alone.
#include <windows.h>

#include <cstdio>

namespace {

bool LeadsNowhere(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

const bool OutputReachesParentConsole = [] {
    const bool out = LeadsNowhere(STD_OUTPUT_HANDLE);
    const bool err = LeadsNowhere(STD_ERROR_HANDLE);
    if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    if (out)
        std::freopen("CONOUT$", "w", stdout);
    if (err)
        std::freopen("CONOUT$", "w", stderr);
    return true;
}();

} // namespace

// A run that is killed in the middle: decrypts the container given as the
// first argument to the path given as the second, with the password "pass",
// and at its first yield signals the event named by the third argument and
// waits to be killed. Started by WindowsCrash.AKilledRunLeavesNothingBehind.
#include <windows.h>

#include "coded_file.h"
#include "fake_main_window.h"
#include "keystream.h"
#include "shared_state.h"

#include <shellapi.h>
#include <string>

namespace {

std::string Utf8(const wchar_t* wide)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(length) - 1);
    return text;
}

} // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments || count != 4)
        return 2;
    const HANDLE started = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, arguments[3]);
    if (!started)
        return 3;
    FakeMainWindow window;
    window.saveAnswers.push_back(Utf8(arguments[2]));
    window.onYield = [&](int) {
        ::SetEvent(started);
        ::Sleep(INFINITE);
    };
    Password = "pass";
    FoldPassword(Password);
    DecryptMode = true;
    ProcessFile(window, Utf8(arguments[1]));
    return 1;
}

#include "coded_file_fixture.h"
#include "windows_files.h"

#include <gtest/gtest.h>
#include <string>

// A run whose process is killed leaves nothing of its output: the temporary
// file is marked for deletion from its creation, and the system removes it
// when the process's handles close.

namespace {

class WindowsCrash : public CodedFile {};

// The test programs' own folder, where killed_run.exe is built too.
std::wstring ProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L'\\'));
}

TEST_F(WindowsCrash, AKilledRunLeavesNothingBehind)
{
    const std::string data = SampleBytes(350000);
    WriteBytes(dir / "a.txt", data);
    Encrypt(dir / "a.txt", dir / "a.coded");
    ASSERT_EQ(window.result, "Готово");

    const std::wstring eventName = L"ulmavex-killed-run-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE started = ::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(started, nullptr);
    const std::wstring program = ProgramFolder() + L"\\killed_run.exe";
    std::wstring commandLine =
        L"\"" + program + L"\" \"" + Wide(dir / "a.coded") + L"\" \"" + Wide(dir / "plain.txt") + L"\" " + eventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(::CreateProcessW(
        program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        << ::GetLastError();

    // Either the run reaches its first block, or the child ends early.
    const HANDLE waitFor[] = {started, child.hProcess};
    const DWORD woken = ::WaitForMultipleObjects(2, waitFor, FALSE, 60000);
    EXPECT_EQ(woken, WAIT_OBJECT_0) << "the child ended or hung before its first block";
    if (woken == WAIT_OBJECT_0) {
        const auto during = dir.Names();
        ASSERT_EQ(during.size(), 3u);
        EXPECT_EQ(during[0].rfind(".ulmavex-", 0), 0u) << "a hidden temporary file while the run goes on";
        EXPECT_EQ(
            std::vector<std::string>(during.begin() + 1, during.end()), (std::vector<std::string>{"a.coded", "a.txt"}));
    }
    ::TerminateProcess(child.hProcess, 9);
    EXPECT_EQ(::WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(started);

    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.coded", "a.txt"})) << "no partial plain text left";
}

} // namespace

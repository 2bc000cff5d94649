/*
 * Each method hands its arguments to one Win32 function and returns the result untouched, so
 * callers can read GetLastError straight after; Sys() picks the object that serves them.
 */
#include "system_calls.h"

#include <utility>

namespace {
SystemCalls PlainCalls;
// Not owned: a replacement must outlive its time in place.
SystemCalls* Current = &PlainCalls;
} // namespace

HANDLE SystemCalls::Open(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    return ::CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}

HANDLE SystemCalls::Reopen(HANDLE file, DWORD access, DWORD share, DWORD flags)
{
    return ::ReOpenFile(file, access, share, flags);
}

BOOL SystemCalls::Read(HANDLE file, void* buffer, DWORD size, DWORD* done)
{
    return ::ReadFile(file, buffer, size, done, nullptr);
}

BOOL SystemCalls::WriteAt(HANDLE file, const void* data, DWORD size, DWORD* done, std::int64_t offset)
{
    OVERLAPPED at{};
    // The 64-bit offset travels in two halves: 5 GiB, 0x140000000, gives Offset 0x40000000 and
    // OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return ::WriteFile(file, data, size, done, &at);
}

BOOL SystemCalls::Flush(HANDLE file)
{
    return ::FlushFileBuffers(file);
}

BOOL SystemCalls::SetInformation(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size)
{
    return ::SetFileInformationByHandle(file, kind, information, size);
}

SystemCalls& Sys()
{
    return *Current;
}

SystemCalls* SetSystemCalls(SystemCalls* calls)
{
    // Pass the returned pointer back to restore the earlier calls; `calls` must not be null, since
    // Sys() dereferences it unchecked.
    return std::exchange(Current, calls);
}

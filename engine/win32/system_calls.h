#pragma once

#include <cstdint>
#include <windows.h>

// The Win32 calls through which the file layer opens, reads, writes, flushes,
// names and deletes files. They go through one replaceable object so that a
// test can watch their order or make one of them fail; the program itself
// always uses the plain calls. Looks at a file's status do not go through it.
class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    // CreateFileW, with no security attributes and no template.
    virtual HANDLE Open(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
    // ReOpenFile.
    virtual HANDLE Reopen(HANDLE file, DWORD access, DWORD share, DWORD flags);
    // ReadFile from the current position.
    virtual BOOL Read(HANDLE file, void* buffer, DWORD size, DWORD* done);
    // WriteFile at `offset`.
    virtual BOOL WriteAt(HANDLE file, const void* data, DWORD size, DWORD* done, std::int64_t offset);
    // FlushFileBuffers.
    virtual BOOL Flush(HANDLE file);
    // SetFileInformationByHandle: FileRenameInfo names a file,
    // FileDispositionInfo marks it for deletion or takes the mark back,
    // FileBasicInfo sets its attributes, FileAllocationInfo reserves room.
    virtual BOOL SetInformation(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size);
};

// The calls in use now.
SystemCalls& Sys();

// Puts `calls` in place and returns the calls it replaces (tests only).
SystemCalls* SetSystemCalls(SystemCalls* calls);

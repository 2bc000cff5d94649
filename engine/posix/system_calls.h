#pragma once

#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

// The system calls through which the file layer opens, writes, syncs, names
// and removes files. They go through one replaceable object so that a test
// can watch their order or make one of them fail or fall short; the program
// itself always uses the plain calls.
class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    virtual int OpenAt(int directory, const char* path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* buffer, std::size_t size);
    virtual ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset);
    virtual int Fsync(int fd);
    virtual int LinkAt(int fromDirectory, const char* from, int toDirectory, const char* to, int flags);
    // `flags` as for renameat2 (RENAME_NOREPLACE); 0 is a plain renameat.
    virtual int RenameAt(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags);
    virtual int UnlinkAt(int directory, const char* path, int flags);
};

// The calls in use now.
SystemCalls& Sys();

// Puts `calls` in place and returns the calls it replaces (tests only).
SystemCalls* SetSystemCalls(SystemCalls* calls);

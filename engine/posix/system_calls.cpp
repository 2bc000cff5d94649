/*
 * Forwards each virtual call to the matching system call and holds the pointer through which the
 * file layer reaches the calls in use. Results and errno pass through unchanged, so retrying after
 * EINTR and finishing short reads or writes is left to the callers.
 */
#include "system_calls.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {
SystemCalls PlainCalls;
SystemCalls* Current = &PlainCalls;
} // namespace

int SystemCalls::OpenAt(int directory, const char* path, int flags, mode_t mode)
{
    return ::openat(directory, path, flags, mode);
}

ssize_t SystemCalls::Read(int fd, void* buffer, std::size_t size)
{
    return ::read(fd, buffer, size);
}

ssize_t SystemCalls::WriteAt(int fd, const void* data, std::size_t size, off_t offset)
{
    return ::pwrite(fd, data, size, offset);
}

int SystemCalls::Fsync(int fd)
{
    return ::fsync(fd);
}

int SystemCalls::LinkAt(int fromDirectory, const char* from, int toDirectory, const char* to, int flags)
{
    return ::linkat(fromDirectory, from, toDirectory, to, flags);
}

int SystemCalls::RenameAt(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags)
{
    // Plain renameat for 0 matters to RenameWithoutReplacing, which falls back to it after
    // renameat2 has failed with ENOSYS or EINVAL.
    if (flags == 0)
        return ::renameat(fromDirectory, from, toDirectory, to);
    return ::renameat2(fromDirectory, from, toDirectory, to, flags);
}

int SystemCalls::UnlinkAt(int directory, const char* path, int flags)
{
    return ::unlinkat(directory, path, flags);
}

SystemCalls& Sys()
{
    return *Current;
}

// The pointer is only borrowed: the object must outlive its use here, and null would break the
// next call made through Sys().
SystemCalls* SetSystemCalls(SystemCalls* calls)
{
    return std::exchange(Current, calls);
}

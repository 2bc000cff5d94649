#pragma once

#include "seam_override.h"
#include "system_calls.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

// The real system calls, with a log of the ones that decide durability and
// names, and faults to order: a call that fails with an errno, writes cut
// short. Installed for its lifetime.
class RecordingCalls : public SystemCalls {
public:
    // One entry a call: "open", "open unnamed", "write", "fsync file",
    // "fsync folder", "link <name>", "rename <from> <to>", "unlink <name>";
    // names are the last component only.
    std::vector<std::string> log;

    // Each write takes at most this many bytes (0: no limit).
    std::size_t writeLimit = 0;
    // Fail the n-th call (from 1) of a kind with `failWith`; 0: never.
    int failWrite = 0, failFsync = 0, failRead = 0, failUnnamedOpen = 0;
    int failWith = EIO;
    // Runs just before an unlink, with the path as given.
    std::function<void(const std::string&)> beforeUnlink;
    // Runs just before a rename, with both paths as given.
    std::function<void(const std::string&, const std::string&)> beforeRename;
    // A file system without RENAME_NOREPLACE (EINVAL), or without hard
    // links (EPERM, as FAT answers).
    bool refuseNoReplace = false, refuseLinks = false;

    // The log with runs of the same entry shown once.
    std::vector<std::string> Collapsed() const
    {
        std::vector<std::string> out;
        for (const auto& entry : log)
            if (out.empty() || out.back() != entry)
                out.push_back(entry);
        return out;
    }
    // The entries that change names or force data to storage, in order.
    std::vector<std::string> NamesAndSyncs() const
    {
        std::vector<std::string> out;
        for (const auto& entry : log)
            if (entry.rfind("write", 0) != 0 && entry.rfind("open", 0) != 0)
                out.push_back(entry);
        return out;
    }

    int OpenAt(int directory, const char* path, int flags, mode_t mode) override
    {
        const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
        log.push_back(unnamed ? "open unnamed" : "open");
        if (unnamed && Fails(unnamedOpens_, failUnnamedOpen))
            return -1;
        return SystemCalls::OpenAt(directory, path, flags, mode);
    }
    ssize_t Read(int fd, void* buffer, std::size_t size) override
    {
        if (Fails(reads_, failRead))
            return -1;
        return SystemCalls::Read(fd, buffer, size);
    }
    ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t offset) override
    {
        log.push_back("write");
        if (Fails(writes_, failWrite))
            return -1;
        if (writeLimit != 0)
            size = std::min(size, writeLimit);
        return SystemCalls::WriteAt(fd, data, size, offset);
    }
    int Fsync(int fd) override
    {
        struct stat st {};
        ::fstat(fd, &st);
        log.push_back(S_ISDIR(st.st_mode) ? "fsync folder" : "fsync file");
        if (Fails(fsyncs_, failFsync))
            return -1;
        return SystemCalls::Fsync(fd);
    }
    int LinkAt(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) override
    {
        log.push_back("link " + LastPart(to));
        // Only a link of a named file is a hard link the file system may
        // lack; an unnamed file is named through /proc.
        if (refuseLinks && fromDirectory != AT_FDCWD) {
            errno = EPERM;
            return -1;
        }
        return SystemCalls::LinkAt(fromDirectory, from, toDirectory, to, flags);
    }
    int RenameAt(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags) override
    {
        log.push_back("rename " + LastPart(from) + " " + LastPart(to));
        if (refuseNoReplace && flags != 0) {
            errno = EINVAL;
            return -1;
        }
        if (beforeRename)
            beforeRename(from, to);
        return SystemCalls::RenameAt(fromDirectory, from, toDirectory, to, flags);
    }
    int UnlinkAt(int directory, const char* path, int flags) override
    {
        log.push_back("unlink " + LastPart(path));
        if (beforeUnlink)
            beforeUnlink(path);
        return SystemCalls::UnlinkAt(directory, path, flags);
    }

private:
    static std::string LastPart(const char* path) { return std::filesystem::path(path).filename().string(); }
    bool Fails(int& count, int failAt)
    {
        if (++count != failAt)
            return false;
        errno = failWith;
        return true;
    }

    int unnamedOpens_ = 0, reads_ = 0, writes_ = 0, fsyncs_ = 0;
    SeamOverride<SystemCalls, SetSystemCalls> installed_{*this};
};

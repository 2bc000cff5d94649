#pragma once

#include "seam_override.h"
#include "system_calls.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The real Win32 calls, with a log of the ones that decide durability and
// names, and faults to order: a call that fails with an error code, writes
// cut short, code run just before a file is renamed or marked for deletion.
// Installed for its lifetime.
class RecordingCalls : public SystemCalls {
public:
    // One entry a call: "open", "open new" (a file created), "reopen",
    // "read", "write", "flush", "delete" (marked for deletion), "keep" (the
    // mark taken back), "rename <name>" or "rename <name> replacing",
    // "attributes", "reserve"; names are the last component only.
    std::vector<std::string> log;

    // Each write takes at most this many bytes (0: no limit).
    DWORD writeLimit = 0;
    // Fail the n-th call (from 1) of a kind with `failWith`; 0: never.
    int failOpenNew = 0, failWrite = 0, failFlush = 0, failRead = 0, failRename = 0, failDelete = 0;
    DWORD failWith = ERROR_IO_DEVICE;
    // Runs just before a file is marked for deletion.
    std::function<void()> beforeDelete;
    // Runs just before a rename, with the new name's last component.
    std::function<void(const std::string&)> beforeRename;

    // The entries that change names or force data to storage, in order.
    std::vector<std::string> NamesAndSyncs() const
    {
        std::vector<std::string> out;
        for (const auto& entry : log)
            if (entry == "flush" || entry == "delete" || entry == "keep" || entry.rfind("rename", 0) == 0)
                out.push_back(entry);
        return out;
    }
    // The log with runs of the same entry shown once.
    std::vector<std::string> Collapsed() const
    {
        std::vector<std::string> out;
        for (const auto& entry : log)
            if (out.empty() || out.back() != entry)
                out.push_back(entry);
        return out;
    }

    HANDLE Open(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) override
    {
        const bool created = disposition != OPEN_EXISTING;
        log.push_back(created ? "open new" : "open");
        if (created && Fails(opensNew_, failOpenNew))
            return INVALID_HANDLE_VALUE;
        return SystemCalls::Open(path, access, share, disposition, flags);
    }
    HANDLE Reopen(HANDLE file, DWORD access, DWORD share, DWORD flags) override
    {
        log.push_back("reopen");
        return SystemCalls::Reopen(file, access, share, flags);
    }
    BOOL Read(HANDLE file, void* buffer, DWORD size, DWORD* done) override
    {
        if (Fails(reads_, failRead))
            return FALSE;
        return SystemCalls::Read(file, buffer, size, done);
    }
    BOOL WriteAt(HANDLE file, const void* data, DWORD size, DWORD* done, std::int64_t offset) override
    {
        log.push_back("write");
        if (Fails(writes_, failWrite))
            return FALSE;
        if (writeLimit != 0)
            size = std::min(size, writeLimit);
        return SystemCalls::WriteAt(file, data, size, done, offset);
    }
    BOOL Flush(HANDLE file) override
    {
        log.push_back("flush");
        if (Fails(flushes_, failFlush))
            return FALSE;
        return SystemCalls::Flush(file);
    }
    BOOL SetInformation(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size) override
    {
        switch (kind) {
        case FileDispositionInfo: {
            const bool deleting = static_cast<FILE_DISPOSITION_INFO*>(information)->DeleteFile;
            log.push_back(deleting ? "delete" : "keep");
            if (deleting && beforeDelete)
                beforeDelete();
            if (deleting && Fails(deletes_, failDelete))
                return FALSE;
            break;
        }
        case FileRenameInfo: {
            const auto* rename = static_cast<FILE_RENAME_INFO*>(information);
            const std::wstring target(rename->FileName, rename->FileNameLength / sizeof(wchar_t));
            const std::string name = Narrow(target.substr(target.find_last_of(L'\\') + 1));
            log.push_back("rename " + name + (rename->ReplaceIfExists ? " replacing" : ""));
            if (beforeRename)
                beforeRename(name);
            if (Fails(renames_, failRename))
                return FALSE;
            break;
        }
        case FileBasicInfo: log.push_back("attributes"); break;
        case FileAllocationInfo: log.push_back("reserve"); break;
        default: log.push_back("other information"); break;
        }
        return SystemCalls::SetInformation(file, kind, information, size);
    }

private:
    // Names in the log are ASCII in these tests.
    static std::string Narrow(const std::wstring& wide)
    {
        std::string out;
        for (wchar_t c : wide)
            out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }
    bool Fails(int& count, int failAt)
    {
        if (++count != failAt)
            return false;
        ::SetLastError(failWith);
        return true;
    }

    int opensNew_ = 0, reads_ = 0, writes_ = 0, flushes_ = 0, renames_ = 0, deletes_ = 0;
    SeamOverride<SystemCalls, SetSystemCalls> installed_{*this};
};

#pragma once

#include "test_files.h"

#include <string>
#include <windows.h>

// Files as other Windows programs see and hold them.

// The UTF-16 form of a UTF-8 path, with Windows's own separators.
inline std::wstring Wide(const std::string& utf8)
{
    return PathOf(utf8).make_preferred().wstring();
}

// The \\?\ form of an absolute path, which lifts the limit of 260 characters.
inline std::wstring Verbatim(const std::string& utf8)
{
    return L"\\\\?\\" + Wide(utf8);
}

// Creates every folder of an absolute path that is missing, however long.
inline bool CreateFolders(const std::string& path)
{
    const std::wstring verbatim = Verbatim(path);
    // After "\\?\C:\", every separator ends a folder to create.
    for (std::size_t end = verbatim.find(L'\\', 7); end != std::wstring::npos; end = verbatim.find(L'\\', end + 1))
        ::CreateDirectoryW(verbatim.substr(0, end).c_str(), nullptr);
    return ::CreateDirectoryW(verbatim.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

// Removes a \\?\ path and everything below it; false on any failure.
inline bool RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
    bool removed = true;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = path + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removed = RemoveTree(child) && removed;
            else
                removed = ::DeleteFileW(child.c_str()) && removed;
        } while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }
    return ::RemoveDirectoryW(path.c_str()) && removed;
}

// Removes a folder with everything in it when it goes away, however long its
// paths (TempDir's removal takes only paths below 260 characters).
class LongTree {
public:
    explicit LongTree(std::string path) : path_(std::move(path)) {}
    ~LongTree() { EXPECT_TRUE(RemoveTree(Verbatim(path_))) << ::GetLastError(); }
    LongTree(const LongTree&) = delete;
    LongTree& operator=(const LongTree&) = delete;

private:
    std::string path_;
};

inline DWORD AttributesOf(const std::string& path)
{
    return ::GetFileAttributesW(Verbatim(path).c_str());
}

// Another program's handle on a file, open while this object lives.
class HeldFile {
public:
    HeldFile(const std::string& path, DWORD access, DWORD share)
        : handle_(::CreateFileW(Verbatim(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr))
    {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path << ": " << ::GetLastError();
    }
    ~HeldFile()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    HANDLE handle() const { return handle_; }

private:
    HANDLE handle_;
};

// The contents, read the way a program that lets everybody else do anything
// reads them: even a file the wipe holds with the right to delete it.
inline std::string ReadShared(const std::string& path)
{
    const HANDLE file = ::CreateFileW(Verbatim(path).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path << ": " << ::GetLastError();
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0)
        bytes.append(buffer, n);
    ::CloseHandle(file);
    return bytes;
}

// Writes over the start of a file in place, as another program may while a
// run reads it.
inline void WriteInPlace(const std::string& path, const std::string& bytes)
{
    HeldFile file(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    DWORD n = 0;
    EXPECT_TRUE(::WriteFile(file.handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
}

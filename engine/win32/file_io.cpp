// The file layer on Windows, over the wide-character Win32 calls. It keeps
// the promises of the POSIX layer in Windows's own terms:
// - the source is read through one handle. It is shared for reading, writing
//   and deletion, so that its wipe can open it again with the right to
//   delete; a rename, a deletion or a change by another program during the
//   encryption is caught before the wipe, as on POSIX, by the name's status;
// - a wipe opens the file once, without following a symbolic link or a
//   junction (FILE_FLAG_OPEN_REPARSE_POINT; any reparse point is refused) and
//   without letting anybody else delete, rename or replace it (no
//   FILE_SHARE_DELETE), does every pass through that handle, each forced to
//   the device with FlushFileBuffers, and deletes the file through the same
//   handle (FileDispositionInfo), only while it has no other name: no name is
//   looked up again, so no name can be raced;
// - outputs are hidden temporary files in the destination's folder, marked
//   for deletion from the moment they are created, so that the system
//   removes them if the program dies. When complete they are forced to the
//   device, unmarked and renamed through their handle (FileRenameInfo),
//   replacing only a file that stood at the destination from the start: a
//   file that appears there meanwhile is kept. Outputs take the access
//   control list that the destination's folder gives new files;
// - failures keep their Win32 error code, and FailureOf gives them the same
//   meaning as on POSIX: a file in use by another program
//   (ERROR_SHARING_VIOLATION) is refused like one without permission.
#include "file_io.h"

#include "system_calls.h"
#include "wide_path.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr DWORD ShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD ShareAll = ShareReadWrite | FILE_SHARE_DELETE;
// The symbolic links of the Windows Subsystem for Linux, which MinGW's
// headers do not name.
constexpr DWORD ReparseTagLxSymlink = 0xA000001D;
// "The disk quota has been exceeded", likewise.
constexpr DWORD ErrorDiskQuotaExceeded = 1295;
// The largest piece one ReadFile or WriteFile call is given.
constexpr std::size_t MaxPiece = 1u << 30;

HANDLE HandleOf(void* handle)
{
    return static_cast<HANDLE>(handle);
}

int LastError()
{
    return static_cast<int>(::GetLastError());
}

// An open by CreateFileW that only looks at a file, outside the seam:
// nothing else is opened for reading, writing or deleting by it.
HANDLE OpenToLook(const std::wstring& path, DWORD flags)
{
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
        flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileTime TimeOf(LARGE_INTEGER ticks)
{
    // 100-nanosecond ticks since 1601.
    return {ticks.QuadPart / 10'000'000, ticks.QuadPart % 10'000'000 * 100};
}

bool IsLinkTag(DWORD tag)
{
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT || tag == ReparseTagLxSymlink;
}

// A reparse point that is no link (a file kept in the cloud, a deduplicated
// file) counts as what it holds.
FileKind KindOf(HANDLE file, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) && IsLinkTag(tag.ReparseTag))
            return FileKind::SymbolicLink;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return FileKind::Directory;
    return ::GetFileType(file) == FILE_TYPE_DISK ? FileKind::Regular : FileKind::Other;
}

FileIdentity IdentityOf(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info)
{
    // The 128-bit file ID where the file system gives one (ReFS needs it);
    // else the 64-bit index.
    FILE_ID_INFO id{};
    if (::GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
        FileIdentity identity{id.VolumeSerialNumber, 0, 0};
        static_assert(sizeof id.FileId.Identifier == 2 * sizeof(std::uint64_t));
        std::memcpy(&identity.index, id.FileId.Identifier, sizeof identity.index);
        std::memcpy(&identity.indexHigh, id.FileId.Identifier + sizeof identity.index, sizeof identity.indexHigh);
        return identity;
    }
    return {info.dwVolumeSerialNumber, static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow, 0};
}

std::optional<FileStatus> StatusOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandle(file, &info) ||
        !::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
        return std::nullopt;
    FileStatus status;
    status.identity = IdentityOf(file, info);
    status.kind = KindOf(file, info.dwFileAttributes);
    status.links = info.nNumberOfLinks;
    status.size = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    status.modified = TimeOf(basic.LastWriteTime);
    status.changed = TimeOf(basic.ChangeTime);
    return status;
}

// The file's attributes (FILE_ATTRIBUTE_...); 0 when unknown.
DWORD AttributesOf(HANDLE file)
{
    FILE_BASIC_INFO basic{};
    return ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ? basic.FileAttributes : 0;
}

// The entry at `path` itself, a link not followed.
std::optional<FileStatus> EntryStatusAt(const std::wstring& path)
{
    const HANDLE file = OpenToLook(path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    auto status = StatusOf(file);
    ::CloseHandle(file);
    return status;
}

// Takes over a handle just opened: nothing, with `error` set, unless it is a
// regular file. `forOverwrite` refuses any reparse point, whatever it holds,
// where the handle was opened on it rather than through it, and a read-only
// file. (NTFS refuses to open a read-only file for writing anyway; the
// attribute is checked here so that it counts on every file system, also on
// one that lets an administrator write it.)
std::optional<File> Adopt(HANDLE handle, std::wstring path, bool forOverwrite, int& error)
{
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return std::nullopt;
    }
    File file(NativeFile{handle, std::move(path)});
    const auto status = StatusOf(handle);
    const DWORD attributes = AttributesOf(handle);
    if (!status)
        error = LastError();
    else if (status->IsSymbolicLink() || (forOverwrite && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)))
        error = ERROR_CANT_RESOLVE_FILENAME;
    else if (forOverwrite && (attributes & FILE_ATTRIBUTE_READONLY))
        error = ERROR_ACCESS_DENIED;
    else if (status->kind == FileKind::Directory)
        error = ERROR_DIRECTORY;
    else if (status->kind != FileKind::Regular)
        error = ERROR_NOT_SUPPORTED;
    else
        return file;
    return std::nullopt;
}

// Marks the file for deletion when its last handle closes, or takes the mark
// back.
bool MarkForDeletion(HANDLE file, bool deleteIt)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteIt;
    return Sys().SetInformation(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Renames the file through its handle to the full path `path`.
bool RenameTo(HANDLE file, const std::wstring& path, bool replace)
{
    const std::wstring target = NtPathOf(path);
    const std::size_t bytes = target.size() * sizeof(wchar_t);
    // FILE_RENAME_INFO ends in the name, of any length.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(rename->FileName, target.data(), bytes);
    return Sys().SetInformation(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

// How many fresh temporary names are tried before giving up: each is taken
// only by chance (36^8 names), so a hundred misses mean something is wrong.
constexpr int TemporaryNameAttempts = 100;

// A hidden name of fixed length, whatever the destination's name.
std::wstring TemporaryName()
{
    static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::wstring name = L".ulmavex-";
    for (int i = 0; i < 8; ++i)
        name += Letters[random() % (std::size(Letters) - 1)];
    return name;
}

// A random name of letters and digits as long as `name`: the one a file has
// when it is removed, so that what the folder's index keeps of it tells
// nothing of the name it had.
std::wstring RandomNameLike(const std::wstring& name)
{
    static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::wstring other(name.size(), L'a');
    for (wchar_t& c : other)
        c = Letters[random() % (std::size(Letters) - 1)];
    return other;
}

// The path a symbolic link leads to in the end.
std::optional<std::wstring> FinalPathOf(const std::wstring& path, int& error)
{
    const HANDLE file = OpenToLook(path, 0);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return std::nullopt;
    }
    std::wstring target(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), 0);
    if (length >= target.size()) {
        target.resize(length);
        length = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), 0);
    }
    if (length == 0 || length >= target.size())
        error = LastError();
    ::CloseHandle(file);
    if (length == 0 || length >= target.size())
        return std::nullopt;
    target.resize(length);
    return target;
}

// Whether a name fits the folder's file system, before any work is done.
bool NameFits(const std::wstring& folder, const std::wstring& name, int& error)
{
    const HANDLE handle = OpenToLook(folder, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return false;
    }
    const auto status = StatusOf(handle);
    DWORD longest = 0;
    const bool known = ::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0);
    ::CloseHandle(handle);
    if (!status || status->kind != FileKind::Directory) {
        error = ERROR_DIRECTORY;
        return false;
    }
    if (known && longest > 0 && name.size() > longest) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    return true;
}

} // namespace

FileFailure FailureOf(int error)
{
    switch (static_cast<DWORD>(error)) {
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return FileFailure::NameTooLong;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return FileFailure::AlreadyExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ErrorDiskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE: return FileFailure::NoSpace;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return FileFailure::Denied;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_SEEK: return FileFailure::InputOutput;
    case ERROR_CANT_RESOLVE_FILENAME: return FileFailure::Link;
    default: return FileFailure::Other;
    }
}

std::optional<FileStatus> EntryStatus(const std::string& path)
{
    int error = 0;
    const auto wide = SystemPath(path, error);
    return wide ? EntryStatusAt(*wide) : std::nullopt;
}

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    int error = 0;
    const auto wide = SystemPath(path, error);
    if (!wide)
        return std::nullopt;
    const HANDLE file = OpenToLook(*wide, 0);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const auto status = StatusOf(file);
    ::CloseHandle(file);
    if (!status)
        return std::nullopt;
    return status->identity;
}

std::optional<File> File::OpenForReading(const std::string& path, int& error)
{
    auto wide = SystemPath(path, error);
    if (!wide)
        return std::nullopt;
    const HANDLE handle = Sys().Open(wide->c_str(), GENERIC_READ, ShareAll, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    return Adopt(handle, std::move(*wide), false, error);
}

std::optional<File> File::OpenForOverwrite(const std::string& path, int& error)
{
    auto wide = SystemPath(path, error);
    if (!wide)
        return std::nullopt;
    const HANDLE handle = Sys().Open(wide->c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, ShareReadWrite,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    return Adopt(handle, std::move(*wide), true, error);
}

std::optional<File> File::ReopenForOverwrite(int& error) const
{
    const HANDLE handle =
        Sys().Reopen(HandleOf(native_.handle), GENERIC_READ | GENERIC_WRITE | DELETE, ShareReadWrite, 0);
    return Adopt(handle, native_.path, true, error);
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        Close();
        native_ = std::exchange(other.native_, {});
        error_ = other.error_;
    }
    return *this;
}

File::~File()
{
    Close();
}

bool File::Failed()
{
    error_ = LastError();
    return false;
}

std::optional<FileStatus> File::Status() const
{
    if (!native_.handle)
        return std::nullopt;
    return StatusOf(HandleOf(native_.handle));
}

std::optional<FileStatus> File::NameStatus() const
{
    return EntryStatusAt(native_.path);
}

RemoveOutcome File::RemoveName(int& error)
{
    const auto self = Status();
    if (!self) {
        error = LastError();
        return RemoveOutcome::Failed;
    }
    if (self->links > 1)
        return RemoveOutcome::OtherNames;
    const HANDLE handle = HandleOf(native_.handle);
    // First a random name of the name's own length, in the same folder, so
    // that the folder keeps nothing of the old one; where every such name is
    // taken (a name of a letter or two), the file goes under its own.
    const std::wstring original = native_.path;
    const std::size_t cut = original.find_last_of(L'\\') + 1;
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        const std::wstring candidate = original.substr(0, cut) + RandomNameLike(original.substr(cut));
        if (candidate == original)
            continue;
        if (RenameTo(handle, candidate, false)) {
            native_.path = candidate;
            break;
        }
        const DWORD cause = ::GetLastError();
        if (cause != ERROR_ALREADY_EXISTS && cause != ERROR_FILE_EXISTS)
            break;
    }
    // Any way out without deleting gives the file its name back.
    const auto keepName = [&] {
        if (native_.path != original && RenameTo(handle, original, false))
            native_.path = original;
    };
    if (!MarkForDeletion(handle, true)) {
        error = LastError();
        keepName();
        return RemoveOutcome::Failed;
    }
    // Marked, the file can get no new name and nobody can open it any more;
    // a name made just before the mark still counts.
    const auto marked = Status();
    if (!marked || marked->links > 1) {
        const int cause = LastError();
        MarkForDeletion(handle, false);
        keepName();
        if (marked)
            return RemoveOutcome::OtherNames;
        error = cause;
        return RemoveOutcome::Failed;
    }
    // The file goes with the handle (or with the run's own reading handle of
    // the same source, when that closes later).
    if (!Close()) {
        error = error_;
        return RemoveOutcome::Failed;
    }
    return RemoveOutcome::Removed;
}

std::int64_t File::Read(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        DWORD n = 0;
        const auto piece = static_cast<DWORD>(std::min(size - done, MaxPiece));
        if (!Sys().Read(HandleOf(native_.handle), bytes + done, piece, &n)) {
            Failed();
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return static_cast<std::int64_t>(done);
}

bool File::Rewind()
{
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(HandleOf(native_.handle), start, nullptr, FILE_BEGIN))
        return Failed();
    return true;
}

bool File::WriteAllAt(const void* data, std::size_t size, std::int64_t offset)
{
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        DWORD n = 0;
        const auto piece = static_cast<DWORD>(std::min(size - done, MaxPiece));
        const auto at = offset + static_cast<std::int64_t>(done);
        if (!Sys().WriteAt(HandleOf(native_.handle), bytes + done, piece, &n, at))
            return Failed();
        if (n == 0) {
            error_ = ERROR_DISK_FULL;
            return false;
        }
        done += n;
    }
    return true;
}

bool File::Sync()
{
    if (!native_.handle || !Sys().Flush(HandleOf(native_.handle)))
        return Failed();
    return true;
}

bool File::Close()
{
    if (!native_.handle)
        return true;
    if (!::CloseHandle(HandleOf(std::exchange(native_.handle, nullptr))))
        return Failed();
    return true;
}

std::optional<AtomicOutputFile> AtomicOutputFile::Create(
    const std::string& destination, std::uint32_t /*inputMode*/, int& error)
{
    auto path = SystemPath(destination, error);
    if (!path)
        return std::nullopt;
    // A link at the destination is written through, to the file it names.
    if (auto entry = EntryStatusAt(*path); entry && entry->IsSymbolicLink()) {
        path = FinalPathOf(*path, error);
        if (!path)
            return std::nullopt;
    }
    const std::wstring folder = FolderPart(*path);
    const std::wstring name = NamePart(*path);
    if (folder.empty() || name.empty() || name == L"." || name == L"..") {
        error = ERROR_INVALID_NAME;
        return std::nullopt;
    }
    if (!NameFits(folder, name, error))
        return std::nullopt;

    // A file that stands at the destination must be one that can be replaced
    // now: a regular file, not read-only, not held by another program.
    NativeOutput place{*path, false};
    if (const HANDLE existing = OpenToLook(*path, FILE_FLAG_OPEN_REPARSE_POINT); existing != INVALID_HANDLE_VALUE) {
        const auto status = StatusOf(existing);
        const DWORD attributes = AttributesOf(existing);
        ::CloseHandle(existing);
        if (!status || status->kind != FileKind::Regular) {
            error = status && status->kind == FileKind::Directory ? ERROR_DIRECTORY : ERROR_NOT_SUPPORTED;
            return std::nullopt;
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            error = ERROR_ACCESS_DENIED;
            return std::nullopt;
        }
        const HANDLE probe = ::CreateFileW(path->c_str(), DELETE | FILE_WRITE_DATA, ShareAll, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (probe == INVALID_HANDLE_VALUE) {
            error = LastError();
            return std::nullopt;
        }
        ::CloseHandle(probe);
        place.replacing = true;
    } else if (const DWORD cause = ::GetLastError(); cause != ERROR_FILE_NOT_FOUND && cause != ERROR_PATH_NOT_FOUND) {
        error = static_cast<int>(cause);
        return std::nullopt;
    }

    // The hidden temporary file, shared with nobody and marked for deletion
    // before anything is written to it.
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring temporary;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < TemporaryNameAttempts; ++attempt) {
        temporary = folder + (folder.ends_with(L'\\') ? L"" : L"\\") + TemporaryName();
        handle = Sys().Open(temporary.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            error = LastError();
            return std::nullopt;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        error = ERROR_FILE_EXISTS;
        return std::nullopt;
    }
    File file(NativeFile{handle, temporary});
    if (!MarkForDeletion(handle, true)) {
        error = LastError();
        file.Close();
        ::DeleteFileW(temporary.c_str());
        return std::nullopt;
    }
    return AtomicOutputFile(std::move(file), std::move(place));
}

AtomicOutputFile::~AtomicOutputFile()
{
    // Marked already, unless a failed Commit had taken the mark back and
    // could not set it again: then this is the last chance.
    if (!committed_ && file_.native_.handle)
        MarkForDeletion(HandleOf(file_.native_.handle), true);
}

bool AtomicOutputFile::Failed()
{
    error_ = LastError();
    return false;
}

bool AtomicOutputFile::Reserve(std::int64_t size)
{
    if (size <= 0)
        return true;
    // Room on the disk without a change of the file's length, so a run that
    // stops early leaves no tail of zeros. A file system that cannot reserve
    // space is not an error.
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = size;
    if (Sys().SetInformation(HandleOf(file_.native_.handle), FileAllocationInfo, &allocation, sizeof allocation))
        return true;
    if (FailureOf(LastError()) == FileFailure::NoSpace)
        return Failed();
    return true;
}

bool AtomicOutputFile::WriteAll(const void* data, std::size_t size)
{
    if (!file_.WriteAllAt(data, size, written_)) {
        error_ = file_.Error();
        return false;
    }
    written_ += static_cast<std::int64_t>(size);
    return true;
}

bool AtomicOutputFile::Commit()
{
    const HANDLE handle = HandleOf(file_.native_.handle);
    if (!file_.Sync()) {
        error_ = file_.Error();
        return false;
    }
    // No longer hidden, as any file written by a program.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!Sys().SetInformation(handle, FileBasicInfo, &basic, sizeof basic))
        return Failed();
    // The mark comes off just before the rename, which not every system
    // allows for a file marked for deletion, and goes back on if the rename
    // fails, so that the file still goes when its handle closes.
    if (!MarkForDeletion(handle, false))
        return Failed();
    if (!RenameTo(handle, native_.path, native_.replacing)) {
        Failed();
        MarkForDeletion(handle, true);
        return false;
    }
    committed_ = true;
    // The file's new name goes to the device with its entry.
    if (!file_.Sync() || !file_.Close()) {
        error_ = file_.Error();
        return false;
    }
    return true;
}

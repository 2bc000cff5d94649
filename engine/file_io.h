#pragma once

#include "native_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The file access the engine needs, one implementation per system:
// posix/file_io.cpp over descriptors, win32/file_io.cpp over handles. Paths
// are UTF-8. Every File closes what it opened when it goes away; sizes and
// positions are 64-bit. Failures keep the system's own error code (errno, or
// GetLastError() on Windows), so that the caller can name the real cause
// through FailureOf.

// What a failure's error code means for the person using the program.
enum class FileFailure {
    NameTooLong,
    AlreadyExists, // a file stands where a new one was to be named
    NoSpace,       // the disk, a quota or a size limit is full
    Denied,        // no permission, read-only, or in use by another program
    InputOutput,   // the device reported an error
    Link,          // a symbolic link (or another reparse point) where none is followed
    FolderMoved,   // the output's folder is no longer the folder at the chosen path
    Other,
};
FileFailure FailureOf(int error);

// Which file an open file or a name is, across every name it has: the device
// and inode on POSIX, the volume serial number and the 128-bit file ID on
// Windows.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t indexHigh = 0; // 0 on POSIX
    bool operator==(const FileIdentity&) const = default;
};

enum class FileKind { Regular, Directory, SymbolicLink, Other };

// A time stamp as the system keeps it, only ever compared with another.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};

// What a run remembers of a file to tell later whether it is still the same,
// unchanged file.
struct FileStatus {
    FileIdentity identity;
    FileKind kind = FileKind::Other;
    // The permission bits (07777) on POSIX; 0 on Windows, where a file's
    // access comes from its access control list.
    std::uint32_t mode = 0;
    std::uint64_t links = 0;
    std::int64_t size = 0;
    FileTime modified; // the last write of the contents
    FileTime changed;  // the last change of contents or entry (ctime; ChangeTime on Windows)

    bool IsSymbolicLink() const { return kind == FileKind::SymbolicLink; }
    // Same file, same size, same modification and change times.
    bool SameUnchanged(const FileStatus& other) const
    {
        return identity == other.identity && size == other.size && modified == other.modified &&
               changed == other.changed;
    }
};

// The status of the directory entry itself (a link is not followed);
// nothing when it does not exist or cannot be examined.
std::optional<FileStatus> EntryStatus(const std::string& path);
// The file a path names, following links.
std::optional<FileIdentity> IdentityOf(const std::string& path);

enum class RemoveOutcome {
    Removed,
    Replaced,   // the name now names another file or nothing; nothing was removed
    OtherNames, // the file has another name (a hard link) too; it keeps them all
    Failed,
};

// An open regular file. On POSIX the folder it was found in is held open from
// the start too: every later look at its name, and its removal, goes through
// that folder, so renaming or replacing a folder on the path cannot redirect
// them to another file. On Windows the file is removed through its own handle
// and its name cannot be moved or replaced while the program holds it for
// writing.
class File {
public:
    // An existing regular file, for reading from its start; a link in the
    // last component is followed.
    static std::optional<File> OpenForReading(const std::string& path, int& error);
    // An existing regular file, for writing in place; never truncated, and a
    // symbolic link (on Windows any reparse point) is refused (FileFailure::Link)
    // rather than followed.
    static std::optional<File> OpenForOverwrite(const std::string& path, int& error);
    // This very file opened again, for writing in place as OpenForOverwrite
    // does: on POSIX through the name it was opened under, in the same folder;
    // on Windows through its handle.
    std::optional<File> ReopenForOverwrite(int& error) const;

    // Takes over a file that the system's layer has opened.
    explicit File(NativeFile native) : native_(std::move(native)) {}
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Nothing when the status cannot be learnt.
    std::optional<FileStatus> Status() const;
    // The entry under the name the file was opened with, a link not followed;
    // nothing when the name is gone.
    std::optional<FileStatus> NameStatus() const;
    // Removes the file, only while it is still the file this File holds and
    // has no other name. On POSIX the name is first moved to a private one in
    // the same folder, so that nobody can put another file under it between
    // the last look and the removal; should the moved file turn out not to be
    // this one, it is moved back. On Windows the file is marked for deletion
    // through its handle and the handle closed. `error` is set with Failed.
    RemoveOutcome RemoveName(int& error);
    // Reads on from the current position until `size` bytes came or the file
    // ended: the byte count, or -1 on an error.
    std::int64_t Read(void* buffer, std::size_t size);
    // Goes back to the start, where the next Read begins.
    bool Rewind();
    // Writes every byte at `offset`, going on after a short write; false on
    // an error or when the device takes no more.
    bool WriteAllAt(const void* data, std::size_t size, std::int64_t offset);
    // Forces the written data to the storage device.
    bool Sync();
    // Closes now, reporting an error the system kept for the last writes.
    bool Close();

    // The error code of the last failed call.
    int Error() const { return error_; }

    // What the system's layer holds, for the looks at the file that only
    // that system has (wipe_reach.h).
    const NativeFile& Native() const { return native_; }

private:
    bool Failed();
    NativeFile native_;
    int error_ = 0;
    friend class AtomicOutputFile;
};

// A new file that takes the place of `destination` only when Commit succeeds.
// It is written in the destination's folder (the folder of the file a link
// points to, if the destination is a link) and named only when complete.
// Until Commit, and always when anything fails, the destination is untouched,
// and if the program dies nothing of the output remains. A file that someone
// else puts at a destination that was free when the run began is never
// replaced: Commit then fails with FileFailure::AlreadyExists.
//
// On POSIX the file is unnamed (O_TMPFILE) and gets its final name at once
// when nothing is there yet, else a short temporary name renamed over the old
// file. Where the file system has no unnamed files, a temporary file of mode
// 0600 stands in and is removed on every failure. The output is never more
// open than its input: a new file gets the input's read, write and execute
// bits under the umask, a replaced file the bits that both it and the input
// have. Set-user-ID, set-group-ID and sticky bits are never carried over. A
// replaced file's owner and group stay as they were wherever the system lets
// the program set them (always for root).
//
// On Windows the file is a hidden temporary file marked for deletion from the
// moment it is created, so that the system removes it if the program dies; it
// is renamed through its handle when complete. It takes the access control
// list that the destination's folder gives new files; `inputMode` is not used.
class AtomicOutputFile {
public:
    // Nothing when the destination cannot be created, or exists but is not a
    // writable regular file; `error` then says why.
    static std::optional<AtomicOutputFile> Create(const std::string& destination, std::uint32_t inputMode, int& error);

    AtomicOutputFile(AtomicOutputFile&& other) noexcept;
    AtomicOutputFile& operator=(AtomicOutputFile&&) = delete;
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    ~AtomicOutputFile();

    // Appends every byte or fails.
    bool WriteAll(const void* data, std::size_t size);
    // The status of the file being written (before Commit, which closes it).
    std::optional<FileStatus> Status() const { return file_.Status(); }
    std::int64_t Written() const { return written_; }
    // Reserves room for `size` bytes; false when the disk has too little.
    bool Reserve(std::int64_t size);
    // Flushes to storage, names the file and flushes the name. On POSIX the
    // file is named only while the folder it was made in is still the folder
    // at the destination's path: moved away (and another put in its place)
    // it fails with FileFailure::FolderMoved, leaving nothing in either.
    bool Commit();

    // The error code of the last failed call.
    int Error() const { return error_; }

private:
    AtomicOutputFile(File file, NativeOutput native) : file_(std::move(file)), native_(std::move(native)) {}
    bool Failed();

    File file_;
    NativeOutput native_;
    std::int64_t written_ = 0;
    bool committed_ = false;
    int error_ = 0;
};

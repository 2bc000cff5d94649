#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

// The file access the engine needs, over Linux descriptors. Every File closes
// its descriptor when it goes away; sizes and positions are 64-bit. Failures
// keep their errno value so that the caller can name the real cause.

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What a run remembers of a file to tell later whether it is still the same,
// unchanged file.
struct FileStatus {
    FileIdentity identity;
    mode_t mode = 0;
    nlink_t links = 0;
    std::int64_t size = 0;
    timespec modified{};
    timespec changed{};

    bool IsSymbolicLink() const;
    // Same file, same size, same modification and change times.
    bool SameUnchanged(const FileStatus& other) const;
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

// An open regular file together with the folder it was found in, held open
// from the start: every later look at its name, and its removal, goes through
// that folder, so renaming or replacing a folder on the path cannot redirect
// them to another file.
class File {
public:
    // An existing regular file, for reading from its start; a link in the
    // last component is followed.
    static std::optional<File> OpenForReading(const std::string& path, int& error);
    // An existing regular file, for writing in place; never truncated, and a
    // symbolic link is refused (ELOOP) rather than followed.
    static std::optional<File> OpenForOverwrite(const std::string& path, int& error);
    // The name this file was opened under, in the same folder, opened again
    // for writing in place as OpenForOverwrite does.
    std::optional<File> ReopenForOverwrite(int& error) const;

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
    // Removes the name the file was opened under, only while it still names
    // this very file and the file has no other name. The name is first moved
    // to a private one in the same folder, so that nobody can put another
    // file under it between the last look and the removal; should the moved
    // file turn out not to be this one, it is moved back. `error` is set with
    // Failed.
    RemoveOutcome RemoveName(int& error);
    // Reads on from the current position until `size` bytes came or the file
    // ended: the byte count, or -1 on an error.
    std::int64_t Read(void* buffer, std::size_t size);
    // Writes every byte at `offset`, going on after a short write; false on
    // an error or when the device takes no more.
    bool WriteAllAt(const void* data, std::size_t size, std::int64_t offset);
    // Forces the written data to the storage device.
    bool Sync();
    // Closes now, reporting an error the kernel kept for the last writes.
    bool Close();

    // The errno value of the last failed call.
    int Error() const { return error_; }

private:
    File(int fd, int folder, std::string name) : fd_(fd), folder_(folder), name_(std::move(name)) {}
    static std::optional<File> Open(int folder, std::string name, int flags, int& error);
    bool Failed();
    bool IsStill(const FileStatus& entry) const;
    int fd_ = -1;
    int folder_ = -1;  // the folder the file was found in
    std::string name_; // its name there
    int error_ = 0;
    friend class AtomicOutputFile;
};

// A new file that takes the place of `destination` only when Commit succeeds.
// It is written as an unnamed file in the destination's folder (the folder of
// the file a link points to, if the destination is a link) and named only
// when complete: straight under its final name when nothing is there yet,
// else under a short temporary name renamed over the old file at once. Where
// the file system has no unnamed files, a temporary file of mode 0600 stands
// in and is removed on every failure. Until Commit, and always when anything
// fails, the destination is untouched. A file that someone else puts at a
// destination that was free when the run began is never replaced: Commit
// then fails with EEXIST.
//
// The output is never more open than its input: a new file gets the input's
// read, write and execute bits under the umask, a replaced file the bits that
// both it and the input have. Set-user-ID, set-group-ID and sticky bits are
// never carried over. A replaced file's owner and group stay as they were
// wherever the system lets the program set them (always for root).
class AtomicOutputFile {
public:
    // Nothing when the destination cannot be created, or exists but is not a
    // writable regular file; `error` then says why.
    static std::optional<AtomicOutputFile> Create(const std::string& destination, mode_t inputMode, int& error);

    AtomicOutputFile(AtomicOutputFile&& other) noexcept;
    AtomicOutputFile& operator=(AtomicOutputFile&&) = delete;
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    ~AtomicOutputFile();

    // Appends every byte or fails, and starts putting them on storage at once
    // so that Commit has little left to wait for.
    bool WriteAll(const void* data, std::size_t size);
    std::int64_t Written() const { return written_; }
    // Reserves room for `size` bytes; false when the disk has too little.
    bool Reserve(std::int64_t size);
    // Flushes to storage, names the file and flushes the folder.
    bool Commit();

    // The errno value of the last failed call.
    int Error() const { return error_; }

private:
    AtomicOutputFile(
        File file, int directory, std::string name, std::string temporaryName, bool replacing, mode_t finalMode)
        : file_(std::move(file)),
          directory_(directory),
          name_(std::move(name)),
          temporaryName_(std::move(temporaryName)),
          replacing_(replacing),
          finalMode_(finalMode)
    {
    }
    bool Failed();
    bool ApplyFinalOwnerAndMode();
    bool LinkUnder(const std::string& name);
    bool LinkUnderTemporaryName();
    bool NameWithoutReplacing();

    File file_;
    int directory_ = -1;        // the destination's folder
    std::string name_;          // the destination's name in it
    std::string temporaryName_; // empty while the file has no name of its own
    bool replacing_ = false;    // a file stood at the destination when the run began
    mode_t finalMode_ = 0600;
    uid_t finalOwner_ = static_cast<uid_t>(-1); // -1: the file's own
    gid_t finalGroup_ = static_cast<gid_t>(-1);
    std::int64_t written_ = 0;
    bool committed_ = false;
    int error_ = 0;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

// The file access the engine needs, over POSIX descriptors. Every File closes
// its descriptor when it goes away; sizes and positions are 64-bit.

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

// The file a path names, following links; nothing when it does not exist.
std::optional<FileIdentity> IdentityOf(const std::string& path);

class File {
public:
    // An existing regular file, for reading from its start.
    static std::optional<File> OpenForReading(const std::string& path);
    // An existing regular file, for reading and writing in place from its
    // start; never truncated.
    static std::optional<File> OpenForUpdate(const std::string& path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // -1 when the size cannot be learnt.
    std::int64_t Size() const;
    FileIdentity Identity() const;
    // Reads until `size` bytes came or the file ended: the byte count, or -1
    // on an error.
    std::int64_t Read(void* buffer, std::size_t size);
    // Writes every byte or fails.
    bool WriteAll(const void* data, std::size_t size);
    // Forces the written data to the storage device.
    bool Sync();
    // Closes now, reporting an error the kernel kept for the last writes.
    bool Close();

private:
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
    friend class AtomicOutputFile;
};

// A new file that takes the place of `destination` only when Commit succeeds.
// It is written as an unnamed file in the destination's folder (the folder of
// the file a link points to, if the destination is a link) and named only
// when complete; until Commit, and always when anything fails, the
// destination is untouched and nothing of the new file remains.
class AtomicOutputFile {
public:
    // Nothing when the temporary file cannot be created, or when the
    // destination exists but is not a writable regular file.
    static std::optional<AtomicOutputFile> Create(const std::string& destination);

    AtomicOutputFile(AtomicOutputFile&& other) noexcept;
    AtomicOutputFile& operator=(AtomicOutputFile&&) = delete;
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    ~AtomicOutputFile();

    // Writes every byte or fails, and starts putting them on storage at once
    // so that Commit has little left to wait for.
    bool WriteAll(const void* data, std::size_t size);
    std::int64_t Size() const { return file_.Size(); }
    // Reserves room for `size` bytes; false when the disk has too little.
    bool Reserve(std::int64_t size);
    // Flushes to storage and renames over the destination.
    bool Commit();

private:
    AtomicOutputFile(File file, std::string temporaryBase, std::string temporaryPath, std::string finalPath)
        : file_(std::move(file)), temporaryBase_(std::move(temporaryBase)),
          temporaryPath_(std::move(temporaryPath)), finalPath_(std::move(finalPath)) {}
    // Links the unnamed file into its folder under a fresh temporary name.
    bool NameUnnamedFile();

    File file_;
    std::string temporaryBase_; // folder and name prefix for the temporary name
    std::string temporaryPath_; // empty while the file has no name
    std::string finalPath_;
    std::int64_t written_ = 0;
    bool committed_ = false;
};

// Removes the directory entry; false when it could not be removed.
bool RemoveFile(const std::string& path);

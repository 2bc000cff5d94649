#include "file_io.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::optional<int> OpenRegular(const std::string& path, int flags)
{
    // O_NONBLOCK keeps a FIFO from hanging the open; such files are refused below.
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    int status = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

bool SyncDirectoryOf(const std::string& path)
{
    std::string dir = std::filesystem::path(path).parent_path().string();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

mode_t CurrentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

std::optional<File> File::OpenForReading(const std::string& path)
{
    if (auto fd = OpenRegular(path, O_RDONLY))
        return File(*fd);
    return std::nullopt;
}

std::optional<File> File::OpenForUpdate(const std::string& path)
{
    if (auto fd = OpenRegular(path, O_RDWR))
        return File(*fd);
    return std::nullopt;
}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File::~File()
{
    Close();
}

std::int64_t File::Size() const
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

FileIdentity File::Identity() const
{
    struct stat st {};
    ::fstat(fd_, &st);
    return FileIdentity{st.st_dev, st.st_ino};
}

std::int64_t File::Read(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd_, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool File::WriteAll(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool File::Sync()
{
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

bool File::Close()
{
    if (fd_ < 0)
        return true;
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    bool ok = ::close(std::exchange(fd_, -1)) == 0;
    return ok;
}

std::optional<AtomicOutputFile> AtomicOutputFile::Create(const std::string& destination)
{
    std::error_code error;
    std::filesystem::path finalPath = destination;
    if (std::filesystem::is_symlink(finalPath, error)) {
        finalPath = std::filesystem::weakly_canonical(finalPath, error);
        if (error)
            return std::nullopt;
    }

    mode_t mode = 0666 & ~CurrentUmask();
    struct stat st;
    if (::stat(finalPath.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::access(finalPath.c_str(), W_OK) != 0)
            return std::nullopt;
        mode = st.st_mode & 07777;
    }

    const std::filesystem::path directory = finalPath.parent_path();
    const std::string temporaryBase =
        (directory / ("." + finalPath.filename().string() + ".")).string();

    // An unnamed file (O_TMPFILE) leaves nothing behind if the program dies
    // mid-run; it gets a name only in Commit, through /proc. Where either is
    // missing, a named temporary file is removed on every failure instead.
    int fd = -1;
    std::string temporaryPath;
    if (::access("/proc/self/fd", X_OK) == 0)
        fd = ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        temporaryPath = temporaryBase + "XXXXXX";
        fd = ::mkostemp(temporaryPath.data(), O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
    }
    ::fchmod(fd, mode);
    return AtomicOutputFile(File(fd), temporaryBase, temporaryPath, finalPath.string());
}

AtomicOutputFile::AtomicOutputFile(AtomicOutputFile&& other) noexcept
    : file_(std::move(other.file_)),
      temporaryBase_(std::move(other.temporaryBase_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      finalPath_(std::move(other.finalPath_)),
      written_(other.written_),
      committed_(std::exchange(other.committed_, true))
{
}

AtomicOutputFile::~AtomicOutputFile()
{
    if (!committed_) {
        file_.Close();
        if (!temporaryPath_.empty())
            ::unlink(temporaryPath_.c_str());
    }
}

bool AtomicOutputFile::Reserve(std::int64_t size)
{
    if (size <= 0)
        return true;
    // FALLOC_FL_KEEP_SIZE leaves the file's length to the writes, so a run
    // that stops early leaves no tail of zeros behind.
    int rc = ::fallocate(file_.fd_, FALLOC_FL_KEEP_SIZE, 0, size);
    return rc == 0 || (errno != ENOSPC && errno != EFBIG);
}

bool AtomicOutputFile::WriteAll(const void* data, std::size_t size)
{
    if (!file_.WriteAll(data, size))
        return false;
    // Asynchronous writeback of what was just written; a failure here only
    // loses the head start, and Commit's fsync reports any real error.
    ::sync_file_range(file_.fd_, written_, static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
    written_ += static_cast<std::int64_t>(size);
    return true;
}

bool AtomicOutputFile::NameUnnamedFile()
{
    const std::string self = "/proc/self/fd/" + std::to_string(file_.fd_);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = temporaryBase_ + std::to_string(random() % 1000000000u);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporaryPath_ = std::move(candidate);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool AtomicOutputFile::Commit()
{
    if (!file_.Sync())
        return false;
    if (temporaryPath_.empty() && !NameUnnamedFile())
        return false;
    if (!file_.Close())
        return false;
    if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0)
        return false;
    committed_ = true;
    SyncDirectoryOf(finalPath_);
    return true;
}

bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

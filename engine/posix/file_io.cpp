// The file layer on POSIX systems (Linux first of all). What it promises:
// - the source is read through one descriptor; a wipe opens the file's folder
//   and then the file once, never following a symbolic link, and does every
//   pass through that descriptor, each forced to the device with fsync;
// - a name is removed only through the folder held since the start, after it
//   was moved to a private name without replacing anything and found to be
//   the very file overwritten, with no other hard link;
// - outputs are written unnamed (O_TMPFILE) or under a hidden temporary name,
//   forced to the device, then named by a hard link or a rename that never
//   replaces a file which appeared meanwhile; only a file that stood at the
//   destination from the start is replaced, and it keeps its owner and group;
// - outputs are never more open than their inputs.
#include "file_io.h"

#include "system_calls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/magic.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>

namespace {

FileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Directory;
    return S_ISLNK(mode) ? FileKind::SymbolicLink : FileKind::Other;
}

FileTime TimeOf(const timespec& time)
{
    return {time.tv_sec, time.tv_nsec};
}

FileIdentity IdentityOf(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), 0};
}

FileStatus StatusOf(const struct stat& st)
{
    FileStatus status;
    status.identity = IdentityOf(st);
    status.kind = KindOf(st.st_mode);
    status.mode = st.st_mode & 07777;
    status.links = st.st_nlink;
    status.size = st.st_size;
    status.modified = TimeOf(st.st_mtim);
    status.changed = TimeOf(st.st_ctim);
    return status;
}

// Opens `name` in `folder`. O_NONBLOCK keeps a FIFO from hanging the open;
// anything but a regular file is refused.
std::optional<int> OpenRegular(int folder, const std::string& name, int flags, int& error)
{
    int fd;
    do {
        fd = Sys().OpenAt(folder, name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    struct stat st;
    int status = -1;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if ((status = ::fcntl(fd, F_GETFL)) < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        error = errno;
    else
        return fd;
    ::close(fd);
    return std::nullopt;
}

// The folder part of a path, opened, and the last component; a path that
// names no file in a folder ("dir/", "..") gives EISDIR.
std::optional<std::pair<int, std::string>> OpenFolderOf(const std::string& path, int& error)
{
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        error = EISDIR;
        return std::nullopt;
    }
    const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    // O_PATH: a folder the user may pass through but not list serves as well.
    const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        error = errno;
        return std::nullopt;
    }
    return std::pair{folder, std::move(name)};
}

// The umask as the process started, read while it had one thread only.
mode_t UmaskAtStart()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
const mode_t StartUmask = UmaskAtStart();

// The umask, read without changing it: setting it to learn it would, for a
// moment, leave files that other threads (Qt starts several) create open to
// everybody. Without /proc the umask the process started with stands in;
// the program never changes it.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return StartUmask;
}

// How many fresh temporary names are tried before giving up: each is taken
// only by chance (36^8 names), so a hundred misses mean something is wrong.
constexpr int TemporaryNameAttempts = 100;

// A hidden name of fixed length, whatever the destination's name.
std::string TemporaryName()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = ".ulmavex-";
    for (int i = 0; i < 8; ++i)
        name += Letters[random() % (sizeof Letters - 1)];
    return name;
}

// A random name of letters and digits as long as `name`: the one a file has
// when it is removed, so that what the folder may keep of its last entry
// tells nothing of the name it had, not even how long it was.
std::string RandomNameLike(const std::string& name)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string other(name.size(), 'a');
    for (char& c : other)
        c = Letters[random() % (sizeof Letters - 1)];
    return other;
}

bool IsUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Renames `from` to `to` in `folder` unless `to` exists (EEXIST). Where the
// file system refuses RENAME_NOREPLACE, `to` is looked at just before a plain
// rename; a file put there within that moment would be replaced.
int RenameWithoutReplacing(int folder, const char* from, const char* to)
{
    if (Sys().RenameAt(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    struct stat st;
    if (::fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    return Sys().RenameAt(folder, from, folder, to, 0);
}

// Whether a hard link failed because the file system has none.
bool HasNoLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

} // namespace

FileFailure FailureOf(int error)
{
    switch (error) {
    case ENAMETOOLONG: return FileFailure::NameTooLong;
    case EEXIST: return FileFailure::AlreadyExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileFailure::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS: return FileFailure::Denied;
    case EIO: return FileFailure::InputOutput;
    case ELOOP: return FileFailure::Link;
    case ESTALE: return FileFailure::FolderMoved;
    default: return FileFailure::Other;
    }
}

std::optional<FileStatus> EntryStatus(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return StatusOf(st);
}

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return IdentityOf(st);
}

namespace {

// `native` holds the folder and the name; the file itself is opened here.
// The folder is closed when the file cannot be opened.
std::optional<File> OpenIn(NativeFile native, int flags, int& error)
{
    if (auto fd = OpenRegular(native.folder, native.name, flags, error)) {
        native.fd = *fd;
        return File(std::move(native));
    }
    ::close(native.folder);
    return std::nullopt;
}

// Whether a directory entry names the very file `file` holds.
bool IsStill(const File& file, const FileStatus& entry)
{
    const auto self = file.Status();
    return self && !entry.IsSymbolicLink() && entry.identity == self->identity;
}

} // namespace

std::optional<File> File::OpenForReading(const std::string& path, int& error)
{
    auto folder = OpenFolderOf(path, error);
    if (!folder)
        return std::nullopt;
    return OpenIn({-1, folder->first, std::move(folder->second)}, O_RDONLY, error);
}

std::optional<File> File::OpenForOverwrite(const std::string& path, int& error)
{
    auto folder = OpenFolderOf(path, error);
    if (!folder)
        return std::nullopt;
    return OpenIn({-1, folder->first, std::move(folder->second)}, O_RDWR | O_NOFOLLOW, error);
}

std::optional<File> File::ReopenForOverwrite(int& error) const
{
    const int folder = ::fcntl(native_.folder, F_DUPFD_CLOEXEC, 0);
    if (folder < 0) {
        error = errno;
        return std::nullopt;
    }
    return OpenIn({-1, folder, native_.name}, O_RDWR | O_NOFOLLOW, error);
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        Close();
        if (native_.folder >= 0)
            ::close(native_.folder);
        native_ = std::exchange(other.native_, {});
        error_ = other.error_;
    }
    return *this;
}

File::~File()
{
    Close();
    if (native_.folder >= 0)
        ::close(native_.folder);
}

bool File::Failed()
{
    error_ = errno;
    return false;
}

std::optional<FileStatus> File::Status() const
{
    struct stat st;
    if (native_.fd < 0 || ::fstat(native_.fd, &st) != 0)
        return std::nullopt;
    return StatusOf(st);
}

std::optional<FileStatus> File::NameStatus() const
{
    struct stat st;
    if (native_.folder < 0 || ::fstatat(native_.folder, native_.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return StatusOf(st);
}

RemoveOutcome File::RemoveName(int& error)
{
    const auto self = Status();
    if (!self) {
        error = errno;
        return RemoveOutcome::Failed;
    }
    // No name left: someone removed it, or put another file in its place.
    if (self->links == 0)
        return RemoveOutcome::Replaced;
    if (self->links > 1)
        return RemoveOutcome::OtherNames;
    const auto entry = NameStatus();
    if (!entry || !IsStill(*this, *entry))
        return RemoveOutcome::Replaced;

    // A name of the file's own length first; one so short that every such
    // name is taken gives way to a hidden name of fixed length.
    std::string hidden;
    for (int attempt = 0; hidden.empty() && attempt < 2 * TemporaryNameAttempts; ++attempt) {
        std::string candidate = attempt < TemporaryNameAttempts ? RandomNameLike(native_.name) : TemporaryName();
        if (candidate == native_.name)
            continue;
        if (RenameWithoutReplacing(native_.folder, native_.name.c_str(), candidate.c_str()) == 0)
            hidden = std::move(candidate);
        else if (errno == ENOENT)
            return RemoveOutcome::Replaced;
        else if (errno != EEXIST) {
            error = errno;
            return RemoveOutcome::Failed;
        }
    }
    if (hidden.empty()) {
        error = EEXIST;
        return RemoveOutcome::Failed;
    }

    // Under the private name nobody else knows, the file can be checked
    // once more and removed without a race; anything else goes back.
    struct stat st;
    RemoveOutcome outcome = RemoveOutcome::Removed;
    if (::fstatat(native_.folder, hidden.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsStill(*this, StatusOf(st)))
        outcome = RemoveOutcome::Replaced;
    else if (const auto now = Status(); !now || now->links > 1)
        outcome = RemoveOutcome::OtherNames;
    else if (Sys().UnlinkAt(native_.folder, hidden.c_str(), 0) != 0) {
        error = errno;
        outcome = RemoveOutcome::Failed;
    }
    if (outcome != RemoveOutcome::Removed)
        RenameWithoutReplacing(native_.folder, hidden.c_str(), native_.name.c_str());
    return outcome;
}

std::int64_t File::Read(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = Sys().Read(native_.fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Failed();
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool File::Rewind()
{
    if (lseek(native_.fd, 0, SEEK_SET) != 0)
        return Failed();
    return true;
}

bool File::WriteAllAt(const void* data, std::size_t size, std::int64_t offset)
{
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = Sys().WriteAt(native_.fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failed();
        if (n == 0) {
            error_ = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool File::Sync()
{
    if (native_.fd < 0 || Sys().Fsync(native_.fd) != 0)
        return Failed();
    return true;
}

bool File::Close()
{
    if (native_.fd < 0)
        return true;
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    if (::close(std::exchange(native_.fd, -1)) != 0)
        return Failed();
    return true;
}

std::optional<AtomicOutputFile> AtomicOutputFile::Create(
    const std::string& destination, std::uint32_t inputMode, int& error)
{
    std::error_code failure;
    std::filesystem::path finalPath = destination;
    if (std::filesystem::is_symlink(finalPath, failure)) {
        finalPath = std::filesystem::weakly_canonical(finalPath, failure);
        if (failure) {
            error = failure.value();
            return std::nullopt;
        }
    }
    NativeOutput place;
    place.name = finalPath.filename().string();
    if (place.name.empty() || place.name == "." || place.name == "..") {
        error = EISDIR;
        return std::nullopt;
    }
    const std::string folder = finalPath.parent_path().string();
    place.folderPath = folder.empty() ? "." : folder;
    place.directory = ::open(place.folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place.directory < 0) {
        error = errno;
        return std::nullopt;
    }
    auto giveUp = [&](int cause) {
        error = cause;
        ::close(place.directory);
        return std::nullopt;
    };

    // A name the folder cannot hold is refused now, before any work is done.
    const long nameMax = ::fpathconf(place.directory, _PC_NAME_MAX);
    if (nameMax > 0 && place.name.size() > static_cast<std::size_t>(nameMax))
        return giveUp(ENAMETOOLONG);

    const mode_t inputBits = inputMode & 0777;
    place.finalMode = inputBits & ~CurrentUmask();
    struct stat st;
    if (::fstatat(place.directory, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode))
            return giveUp(ELOOP);
        if (!S_ISREG(st.st_mode))
            return giveUp(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        if (::faccessat(place.directory, place.name.c_str(), W_OK, AT_EACCESS) != 0)
            return giveUp(errno);
        place.finalMode = st.st_mode & inputBits;
        place.replacing = true;
        place.finalOwner = st.st_uid;
        place.finalGroup = st.st_gid;
    } else if (errno != ENOENT) {
        return giveUp(errno);
    }

    // An unnamed file (O_TMPFILE) leaves nothing behind if the program dies
    // mid-run; it is named through /proc when complete.
    int fd = -1;
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = Sys().OpenAt(place.directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && !IsUnsupported(errno))
            return giveUp(errno);
    }
    for (int attempt = 0; fd < 0 && attempt < TemporaryNameAttempts; ++attempt) {
        place.temporaryName = TemporaryName();
        fd = Sys().OpenAt(place.directory, place.temporaryName.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return giveUp(errno);
    }
    if (fd < 0)
        return giveUp(EEXIST);
    return AtomicOutputFile(File({fd, -1, {}}), std::move(place));
}

AtomicOutputFile::~AtomicOutputFile()
{
    if (!committed_) {
        file_.Close();
        if (!native_.temporaryName.empty())
            Sys().UnlinkAt(native_.directory, native_.temporaryName.c_str(), 0);
    }
    if (native_.directory >= 0)
        ::close(native_.directory);
}

bool AtomicOutputFile::Failed()
{
    error_ = errno;
    return false;
}

bool AtomicOutputFile::Reserve(std::int64_t size)
{
    if (size <= 0)
        return true;
    // On tmpfs a reservation only costs: it zeroes the memory the writes will
    // fill anyway (most of a second for a gibibyte) before the first byte.
    // The early report of a full disk comes from its free space and the
    // file size limit instead.
    struct statfs system {};
    if (::fstatfs(file_.native_.fd, &system) == 0 && system.f_type == TMPFS_MAGIC) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            static_cast<std::uint64_t>(size) > limit.rlim_cur) {
            error_ = EFBIG;
            return false;
        }
        if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(system.f_bavail) * system.f_bsize) {
            error_ = ENOSPC;
            return false;
        }
        return true;
    }
    // FALLOC_FL_KEEP_SIZE leaves the file's length to the writes, so a run
    // that stops early leaves no tail of zeros behind. A file system that
    // cannot reserve space is not an error.
    if (::fallocate(file_.native_.fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return true;
    if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT || errno == EIO)
        return Failed();
    return true;
}

bool AtomicOutputFile::WriteAll(const void* data, std::size_t size)
{
    if (!file_.WriteAllAt(data, size, written_)) {
        error_ = file_.Error();
        return false;
    }
    // Asynchronous writeback of what was just written, so that Commit has
    // little left to wait for: a failure here only loses the head start, and
    // Commit's fsync reports any real error.
    ::sync_file_range(file_.native_.fd, written_, static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
    written_ += static_cast<std::int64_t>(size);
    return true;
}

namespace {

// Gives the finished file the owner, group and mode it is to have; false
// with errno set when the mode cannot be made private enough.
bool ApplyFinalOwnerAndMode(int fd, const NativeOutput& place)
{
    // A file replaced by root for someone else stays theirs. Anyone else can
    // give the file only a group of their own, and otherwise it becomes
    // theirs, as a file saved by any editor does; neither is an error.
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    const bool otherOwner = place.finalOwner != static_cast<uid_t>(-1) && st.st_uid != place.finalOwner;
    const bool otherGroup = place.finalGroup != static_cast<gid_t>(-1) && st.st_gid != place.finalGroup;
    const bool ownerKept = !(otherOwner || otherGroup) || ::fchown(fd, place.finalOwner, place.finalGroup) == 0;
    const bool groupKept = ownerKept || !otherGroup || ::fchown(fd, static_cast<uid_t>(-1), place.finalGroup) == 0;
    static_cast<void>(groupKept);

    // The mode comes last: a change of owner drops set-ID bits, and the mode
    // is never more open than wanted at any moment.
    if (::fchmod(fd, place.finalMode) == 0)
        return true;
    // Some file systems (FAT, many FUSE mounts) keep one mode for every file;
    // that is fine as long as it is no more open than the one wanted.
    const int cause = errno;
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777 & ~place.finalMode) == 0)
        return true;
    errno = cause;
    return false;
}

// Gives the unnamed file `fd` the name `name` in the destination's folder.
bool LinkUnder(int fd, const NativeOutput& place, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return Sys().LinkAt(AT_FDCWD, self.c_str(), place.directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool LinkUnderTemporaryName(int fd, NativeOutput& place)
{
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        std::string candidate = TemporaryName();
        if (LinkUnder(fd, place, candidate)) {
            place.temporaryName = std::move(candidate);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Names the finished temporary file at a destination that was free when the
// run began, never replacing a file that someone has put there since.
bool NameWithoutReplacing(const NativeOutput& place)
{
    const char* temporary = place.temporaryName.c_str();
    // A second name, then the temporary one removed: refused with EEXIST
    // wherever the file system has hard links.
    if (Sys().LinkAt(place.directory, temporary, place.directory, place.name.c_str(), 0) == 0) {
        Sys().UnlinkAt(place.directory, temporary, 0);
        return true;
    }
    if (!HasNoLinks(errno))
        return false;
    return RenameWithoutReplacing(place.directory, temporary, place.name.c_str()) == 0;
}

} // namespace

bool AtomicOutputFile::Commit()
{
    if (!ApplyFinalOwnerAndMode(file_.native_.fd, native_))
        return Failed();
    if (!file_.Sync()) {
        error_ = file_.Error();
        return false;
    }
    // A folder moved away during the run would take the output with it, and
    // a file of the same name in it would be replaced, while nothing came to
    // the path the user chose.
    struct stat opened, atPath;
    if (::fstat(native_.directory, &opened) != 0 || ::stat(native_.folderPath.c_str(), &atPath) != 0 ||
        opened.st_dev != atPath.st_dev || opened.st_ino != atPath.st_ino) {
        error_ = ESTALE;
        return false;
    }
    if (native_.temporaryName.empty() && !native_.replacing) {
        // Nothing stood at the destination: the finished file gets its one
        // and only name. Should a file have appeared there meanwhile, it is
        // not replaced unasked.
        if (!LinkUnder(file_.native_.fd, native_, native_.name))
            return Failed();
        if (!file_.Close()) {
            error_ = file_.Error();
            Sys().UnlinkAt(native_.directory, native_.name.c_str(), 0);
            return false;
        }
    } else {
        if (native_.temporaryName.empty() && !LinkUnderTemporaryName(file_.native_.fd, native_))
            return Failed();
        if (!file_.Close()) {
            error_ = file_.Error();
            return false;
        }
        if (native_.replacing) {
            if (Sys().RenameAt(
                    native_.directory, native_.temporaryName.c_str(), native_.directory, native_.name.c_str(), 0) != 0)
                return Failed();
        } else if (!NameWithoutReplacing(native_)) {
            return Failed();
        }
        native_.temporaryName.clear();
    }
    committed_ = true;
    if (Sys().Fsync(native_.directory) != 0)
        return Failed();
    return true;
}

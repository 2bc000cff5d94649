#include "registry_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A registry file is a few hundred bytes; anything past this size is not a
// registry file and is not loaded into memory.
constexpr off_t MaxFileSize = 16 * 1024 * 1024;

// How often a copy waiting for the lock looks again. The lock is normally
// held for a few milliseconds.
constexpr auto LockRetryInterval = std::chrono::milliseconds(5);

// Closes the descriptor it holds when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool SameFile(const struct stat& a, const FileIdentity& b)
{
    return a.st_dev == b.device && a.st_ino == b.inode;
}

FileIdentity IdentityOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino};
}

std::optional<QByteArray> ReadAll(int fd)
{
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
        if (bytes.size() > MaxFileSize)
            return std::nullopt;
    }
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// A folder and a name in it.
struct Place {
    QByteArray folder;
    QByteArray name;
};

Place PlaceOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {".", path};
    return {slash == 0 ? QByteArray("/") : path.left(slash), path.mid(slash + 1)};
}

int OpenFolder(const QByteArray& folder)
{
    return open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The permissions and owner a new file is to take on.
struct NewFileAttributes {
    mode_t mode = 0600;
    std::optional<std::pair<uid_t, gid_t>> owner; // nothing: the writer's own
};

// Writes bytes to a new file with an unused name beside `name` in the folder
// and forces it to disk. Returns the new file's name; nothing, with nothing
// left behind, when any step fails.
std::optional<QByteArray> WriteNewFile(
    int folder, const QByteArray& name, const QByteArray& bytes, const NewFileAttributes& attributes)
{
    QByteArray temporary;
    int fd = -1;
    // O_EXCL with O_NOFOLLOW: the name is made here, never reached through
    // something that stood there already.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = name + ".new-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        fd = openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return std::nullopt;
    }
    if (fd < 0)
        return std::nullopt;

    bool written = WriteAll(fd, bytes);
    if (written && attributes.mode != 0600)
        written = fchmod(fd, attributes.mode) == 0;
    if (written && attributes.owner)
        written = fchown(fd, attributes.owner->first, attributes.owner->second) == 0;
    written = written && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written) {
        unlinkat(folder, temporary.constData(), 0);
        return std::nullopt;
    }
    return temporary;
}

// Gives the new file the name, which must still be free. Where the file
// system cannot rename without replacing, a second name for the file does the
// same; where it has no second names either (FAT), the name is looked at last.
bool NameWithoutReplacing(int folder, const QByteArray& temporary, const QByteArray& name)
{
    if (renameat2(folder, temporary.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    if (linkat(folder, temporary.constData(), folder, name.constData(), 0) == 0) {
        unlinkat(folder, temporary.constData(), 0);
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    struct stat st;
    if (fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return false;
    return renameat(folder, temporary.constData(), folder, name.constData()) == 0;
}

// Opens the lock file: made new, or one that another copy made, as long as it
// is a regular file and not a link. Never opened for writing.
int OpenLockFile(const QByteArray& path)
{
    const int fd = open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    struct stat st;
    if (lstat(path.constData(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    Descriptor existing(open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!existing.Valid() || fstat(existing.Get(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    return existing.Release();
}

// Whether the name still stands for the open file.
bool NameStandsFor(const QByteArray& path, int fd)
{
    struct stat byName;
    struct stat held;
    return lstat(path.constData(), &byName) == 0 && fstat(fd, &held) == 0 && SameFile(byName, IdentityOf(held));
}

} // namespace

RegistryFileContents ReadRegistryFile(const QString& path)
{
    using State = RegistryFileContents::State;
    const QByteArray name = QFile::encodeName(path);

    // Asking first keeps a device node from being opened at all (opening
    // some, such as a tape drive, acts on the device).
    struct stat st;
    if (stat(name.constData(), &st) != 0) {
        // A link that leads nowhere is not a place to make a registry in.
        struct stat link;
        const bool nothing = errno == ENOENT && lstat(name.constData(), &link) != 0 && errno == ENOENT;
        return {nothing ? State::Missing : State::Unusable, {}, {}};
    }
    if (!S_ISREG(st.st_mode) || st.st_size > MaxFileSize)
        return {State::Unusable, {}, {}};

    // Without blocking, should a FIFO have taken the name meanwhile.
    const Descriptor file(open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid() || fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {State::Unusable, {}, {}};
    std::optional<QByteArray> bytes = ReadAll(file.Get());
    if (!bytes)
        return {State::Unusable, {}, {}};
    return {State::Read, std::move(*bytes), IdentityOf(st)};
}

bool MakeRegistryFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // From the top down, every folder that is missing is made private.
    struct stat st;
    for (qsizetype end = 1; end <= folder.size(); ++end) {
        if (end < folder.size() && folder[end] != '/')
            continue;
        const QByteArray part = folder.left(end);
        if (stat(part.constData(), &st) == 0)
            continue;
        if (errno != ENOENT || (mkdir(part.constData(), 0700) != 0 && errno != EEXIST))
            return false;
    }
    return stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateRegistryFile(const QString& path, const QByteArray& bytes)
{
    const Place place = PlaceOf(QFile::encodeName(QFileInfo(path).absoluteFilePath()));
    const Descriptor folder(OpenFolder(place.folder));
    if (!folder.Valid())
        return false;
    const std::optional<QByteArray> temporary = WriteNewFile(folder.Get(), place.name, bytes, {});
    if (!temporary)
        return false;
    if (!NameWithoutReplacing(folder.Get(), *temporary, place.name)) {
        unlinkat(folder.Get(), temporary->constData(), 0);
        return false;
    }
    fsync(folder.Get());
    return true;
}

bool ReplaceRegistryFile(const QString& path, const FileIdentity& read, const QByteArray& bytes)
{
    // The end of the links: its folder is where the new file must be made
    // for the rename to replace the file the links lead to.
    char* resolved = realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return false;
    const Place place = PlaceOf(QByteArray(resolved));
    std::free(resolved);

    const Descriptor folder(OpenFolder(place.folder));
    if (!folder.Valid())
        return false;
    struct stat st;
    auto stillTheFileRead = [&] {
        return fstatat(folder.Get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
               SameFile(st, read);
    };
    if (!stillTheFileRead())
        return false;

    NewFileAttributes attributes;
    attributes.mode = st.st_mode & 0777;
    // Root saving a user's settings (sudo keeps HOME) must not leave them a
    // file they can no longer read.
    if (geteuid() == 0)
        attributes.owner = std::pair(st.st_uid, st.st_gid);
    const std::optional<QByteArray> temporary = WriteNewFile(folder.Get(), place.name, bytes, attributes);
    if (!temporary)
        return false;
    if (!stillTheFileRead() ||
        renameat(folder.Get(), temporary->constData(), folder.Get(), place.name.constData()) != 0) {
        unlinkat(folder.Get(), temporary->constData(), 0);
        return false;
    }
    fsync(folder.Get());
    return true;
}

// The lock is flock() on the lock file. Whoever lets go removes the file
// first, so a copy that got the lock on a file that has lost its name (it
// opened the file just before) sees so, and starts again with a new file.
RegistryLock::RegistryLock(const QString& lockPath, std::chrono::milliseconds timeout)
    : path_(QFile::encodeName(lockPath))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const bool late = std::chrono::steady_clock::now() >= deadline;
        Descriptor file(OpenLockFile(path_));
        if (!file.Valid()) {
            // Removed by its holder between two looks: try again.
            if (errno == ENOENT && !late)
                continue;
            return;
        }
        if (flock(file.Get(), LOCK_EX | LOCK_NB) == 0) {
            if (NameStandsFor(path_, file.Get())) {
                fd_ = file.Release();
                return;
            }
            if (late)
                return;
            continue;
        }
        if (errno != EWOULDBLOCK || late)
            return;
        std::this_thread::sleep_for(LockRetryInterval);
    }
}

RegistryLock::~RegistryLock()
{
    if (fd_ < 0)
        return;
    if (NameStandsFor(path_, fd_))
        unlink(path_.constData());
    close(fd_);
}

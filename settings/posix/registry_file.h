#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

#include <sys/types.h>

// The registry file on disk (Linux). What this layer promises:
//
// - Reading never blocks and never opens anything but a regular file: a FIFO,
//   a device node, a socket or a folder by that name (or at the end of a
//   symbolic link) is not opened at all, and the descriptor is checked again
//   once open.
// - No existing file is ever opened for writing. A new text is written to a
//   new private file beside the old one, forced to disk, and renamed over it
//   only when the name still stands for the file that was read. Through a
//   symbolic link that is the link's end, so the link stays a link.
// - A new registry is made private (0600) in folders made private (0700), and
//   never replaces a file that appeared meanwhile.
// - The lock file is never created or opened through a link.

// The file that was read, so that a replacement can make sure the name has
// not come to stand for another file since.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

struct RegistryFileContents {
    enum class State {
        Missing,  // nothing by that name, not even a link
        Read,     // a regular file, read whole into bytes
        Unusable, // anything else: never read as a registry nor written
    };
    State state = State::Missing;
    QByteArray bytes;
    FileIdentity identity;
};

// Reads the registry file at path, following symbolic links. Unusable: a
// link that leads nowhere, anything that is not a regular file, a file too
// large to be a registry, and a file that cannot be read.
RegistryFileContents ReadRegistryFile(const QString& path);

// Creates the folder that is to hold the file at path, and the folders above
// it that are missing, each private to the user. True when the folder exists
// afterwards.
bool MakeRegistryFolder(const QString& path);

// Writes bytes as a new file at path, where nothing stood when the file was
// read. False, with nothing left behind, when it cannot be written or when a
// file has appeared at path meanwhile (that file is kept).
bool CreateRegistryFile(const QString& path, const QByteArray& bytes);

// Replaces the file that was read from path, at the end of any links, with a
// file holding bytes, keeping its permissions (and, for root, its owner).
// False, with everything left as it was, when it cannot be written or the
// name no longer stands for the file that was read.
bool ReplaceRegistryFile(const QString& path, const FileIdentity& read, const QByteArray& bytes);

// An exclusive lock between copies of the program, held on a lock file for
// as long as the object lives; the file is removed when it is let go. A lock
// left by a copy that died frees itself: the operating system drops the lock
// with its holder, and the next copy takes over the file.
class RegistryLock {
public:
    // Takes the lock, waiting up to timeout while another copy holds it. Gives
    // up at once when the lock file cannot be made or is not a regular file
    // (a link included).
    RegistryLock(const QString& lockPath, std::chrono::milliseconds timeout);
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    QByteArray path_;
    int fd_ = -1;
};

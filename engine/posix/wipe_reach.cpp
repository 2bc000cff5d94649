#include "wipe_reach.h"

#include "file_io.h"

#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The file systems' magic numbers, as statfs reports them (linux/magic.h).
constexpr long Btrfs = 0x9123683E;
constexpr long Ext4 = 0xEF53; // ext2, ext3 and ext4 alike
constexpr long F2fs = 0xF2F52010;
constexpr long Nilfs = 0x3434;
constexpr long Zfs = 0x2FC12FC1;
constexpr long Overlay = 0x794C7630;
constexpr long Fuse = 0x65735546;
constexpr long Nfs = 0x6969;
constexpr long Smb = 0x517B;
constexpr long Cifs = 0xFF534D42;
constexpr long Smb2 = 0xFE534D42;
constexpr long Ceph = 0x00C36400;
constexpr long Afs = 0x5346414F;
constexpr long Nine = 0x01021997; // 9p

// The mount the file is on, as /proc/self/mountinfo gives it.
struct Mount {
    std::string type;    // "ext4", "fuseblk", "fuse.sshfs"
    std::string options; // per-mount and per-superblock options, comma-separated
};

std::optional<Mount> MountOf(dev_t device)
{
    std::ifstream info("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(device)) + ':' + std::to_string(minor(device));
    for (std::string line; std::getline(info, line);) {
        // id parent major:minor root point options [optional...] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point, options;
        fields >> id >> parent >> numbers >> root >> point >> options;
        if (numbers != wanted)
            continue;
        std::string field;
        while (fields >> field && field != "-") {
        }
        Mount mount;
        std::string source, superOptions;
        fields >> mount.type >> source >> superOptions;
        mount.options = options + ',' + superOptions;
        return mount;
    }
    return std::nullopt;
}

bool HasOption(const Mount& mount, const std::string& option)
{
    return (',' + mount.options + ',').find(',' + option + ',') != std::string::npos;
}

unsigned FileFlags(int fd)
{
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? static_cast<unsigned>(flags) : 0u;
}

// The FIEMAP answer for the whole file, its data flushed first.
std::optional<std::vector<fiemap_extent>> Fiemap(int fd)
{
    constexpr unsigned Slots = 512;
    const std::size_t size = sizeof(fiemap) + Slots * sizeof(fiemap_extent);
    std::unique_ptr<unsigned char[]> room(new unsigned char[size]());
    std::vector<fiemap_extent> extents;
    std::uint64_t start = 0;
    for (;;) {
        std::memset(room.get(), 0, size);
        auto* map = reinterpret_cast<fiemap*>(room.get());
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = Slots;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0)
            return std::nullopt;
        if (map->fm_mapped_extents == 0)
            return extents;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i)
            extents.push_back(map->fm_extents[i]);
        const fiemap_extent& last = map->fm_extents[map->fm_mapped_extents - 1];
        if (last.fe_flags & FIEMAP_EXTENT_LAST)
            return extents;
        start = last.fe_logical + last.fe_length;
    }
}

} // namespace

OverwriteReach ReachOfOverwrite(const File& file)
{
    const int fd = file.Native().fd;
    struct statfs system {};
    struct stat st {};
    if (::fstatfs(fd, &system) != 0 || ::fstat(fd, &st) != 0)
        return OverwriteReach::CopiesKept; // nothing known: no promise
    const std::optional<Mount> mount = MountOf(st.st_dev);
    const unsigned flags = FileFlags(fd);
    switch (static_cast<long>(system.f_type)) {
    case Btrfs:
        // Without NOCOW every write goes to new blocks.
        if (!(flags & FS_NOCOW_FL))
            return OverwriteReach::CopiesKept;
        break;
    case Ext4:
        if ((flags & FS_JOURNAL_DATA_FL) || (mount && HasOption(*mount, "data=journal")))
            return OverwriteReach::CopiesKept;
        break;
    case F2fs:
        if (!mount || HasOption(*mount, "mode=lfs"))
            return OverwriteReach::CopiesKept;
        break;
    case Nilfs:
    case Zfs:
    case Overlay:
    case Nfs:
    case Smb:
    case Cifs:
    case Smb2:
    case Ceph:
    case Afs:
    case Nine: return OverwriteReach::CopiesKept;
    case Fuse:
        // A FUSE file system on a block device of this machine (ntfs-3g,
        // exfat) writes in place; any other (sshfs, cloud storage) is
        // somewhere else, and nothing is known of it.
        if (!mount || mount->type != "fuseblk")
            return OverwriteReach::CopiesKept;
        break;
    default: break;
    }
    // Blocks shared with a reflinked copy or a snapshot keep the data there.
    if (const auto extents = Fiemap(fd)) {
        for (const fiemap_extent& extent : *extents) {
            if (extent.fe_flags & FIEMAP_EXTENT_SHARED)
                return OverwriteReach::CopiesKept;
        }
    }
    return OverwriteReach::Reaches;
}

OverwriteReach ReachOfOverwrite(const std::string& path)
{
    int error = 0;
    const std::optional<File> file = File::OpenForReading(path, error);
    return file ? ReachOfOverwrite(*file) : OverwriteReach::Reaches;
}

std::optional<std::vector<DataExtent>> DataExtentsOf(const File& file)
{
    const auto extents = Fiemap(file.Native().fd);
    if (!extents)
        return std::nullopt;
    std::vector<DataExtent> data;
    for (const fiemap_extent& extent : *extents)
        data.push_back({extent.fe_logical, extent.fe_physical, extent.fe_length});
    return data;
}

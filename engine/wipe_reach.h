#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class File;

// Whether overwriting a file in place reaches the data it holds on the disk.
// It does not where the file system writes changed data elsewhere and keeps
// the old blocks a while, or for good: copy-on-write file systems (btrfs
// without NOCOW, ZFS), log-structured ones (nilfs2, f2fs in mode=lfs), ext4
// journaling the data itself (data=journal, or the file's own journal-data
// flag), overlayfs (the lower layer keeps the original), blocks shared with a
// reflinked copy or a snapshot, and network or unknown FUSE file systems,
// where nothing can be known; on Windows, NTFS files kept compressed,
// encrypted or sparse. One implementation per system (posix/, win32/).
enum class OverwriteReach {
    Reaches,
    CopiesKept, // the file will go, but its contents may stay recoverable
};

// Looks at the open file and the file system it is on.
OverwriteReach ReachOfOverwrite(const File& file);
// The same for the file a path names; Reaches for one that does not open,
// which the wipe then reports.
OverwriteReach ReachOfOverwrite(const std::string& path);

// One piece of the file's data on the device.
struct DataExtent {
    std::uint64_t logical = 0;
    std::uint64_t physical = 0;
    std::uint64_t length = 0;
    bool operator==(const DataExtent&) const = default;
};
// Where the file's data lies on the device (FIEMAP on Linux), to tell
// whether an overwrite went where the data was; nothing where the system
// cannot say.
std::optional<std::vector<DataExtent>> DataExtentsOf(const File& file);

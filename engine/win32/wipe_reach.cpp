/*
 * Judges by file attributes alone whether an in-place overwrite reaches the data; the path
 * overload opens the file and defers to the handle one.
 */
#include "wipe_reach.h"

#include "file_io.h"
#include "native_file.h"

#include <windows.h>

OverwriteReach ReachOfOverwrite(const File& file)
{
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(
            static_cast<HANDLE>(file.Native().handle), FileBasicInfo, &basic, sizeof basic))
        return OverwriteReach::CopiesKept; // nothing known: no promise
    // NTFS writes a compressed, encrypted or sparse file's changed data to
    // new clusters.
    constexpr DWORD Elsewhere = FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_ENCRYPTED | FILE_ATTRIBUTE_SPARSE_FILE;
    // One bit is enough: attributes 0x820 (compressed, archive) masked with 0x4A00 leave 0x800, so
    // CopiesKept.
    return (basic.FileAttributes & Elsewhere) ? OverwriteReach::CopiesKept : OverwriteReach::Reaches;
}

OverwriteReach ReachOfOverwrite(const std::string& path)
{
    int error = 0;
    const std::optional<File> file = File::OpenForReading(path, error);
    return file ? ReachOfOverwrite(*file) : OverwriteReach::Reaches;
}

// With nothing returned, Overwrite skips its extent comparison after the first pass, leaving the
// attribute verdict to stand.
std::optional<std::vector<DataExtent>> DataExtentsOf(const File&)
{
    return std::nullopt;
}

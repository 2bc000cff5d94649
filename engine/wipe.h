#pragma once

#include <string>

class File;
class MainWindowOps;
struct FileStatus;

inline constexpr int WipePasses = 5;

// Overwrites the file in place WipePasses times, each pass with a fresh
// BlockSize pattern from the keystream repeated over the whole file and forced
// to storage, then deletes it. The file and its folder are opened once and
// every pass goes through that one descriptor; the name is removed only while
// it still names the file overwritten (File::RemoveName). A symbolic link, a
// file with other hard links (before or after the passes) and a file that
// cannot be opened, written, synced or deleted are reported and keep their
// names. Where the overwrite does not reach the data (wipe_reach.h) the file
// is still deleted, and unless `copiesTold` (the question before said so)
// a box says that its contents may stay on the disk, with «Ошибка».
void WipeFile(MainWindowOps& window, const std::string& path, bool copiesTold = false);

// The same for the source of an encryption, which the caller still holds
// open: wiped only if its name, in the folder the run found it in, still
// names that file, unchanged since `seen`. It runs inside the encryption's
// ExtendedPrecisionScope, after its check.
void WipeSource(MainWindowOps& window, const std::string& path, const File& source, const FileStatus& seen,
    bool copiesTold = false);

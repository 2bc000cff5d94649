#pragma once

#include <string>

class MainWindowOps;
struct FileStatus;

inline constexpr int WipePasses = 5;

// Overwrites the file in place WipePasses times, each pass with a fresh
// BlockSize pattern from the keystream repeated over the whole file and forced
// to storage, then deletes it. The file is opened once and every pass goes
// through that one descriptor; it is deleted only if its path still names it.
// A symbolic link, a file with other hard links and a file that cannot be
// opened, written, synced or deleted are reported and left in place.
void WipeFile(MainWindowOps& window, const std::string& path);

// The same for the source of an encryption, which the caller still holds
// open: wiped only if the path still names that file, unchanged since `seen`.
// It runs inside the encryption's ExtendedPrecisionScope, after its check.
void WipeSource(MainWindowOps& window, const std::string& path, const FileStatus& seen);

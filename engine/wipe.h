#pragma once

#include <string>

class MainWindowOps;

inline constexpr int WipePasses = 5;

// Overwrites the file in place WipePasses times, each pass with a fresh
// BlockSize pattern from the keystream repeated over the whole file and forced
// to storage, then deletes it. A file that cannot be opened, written, synced
// or deleted is reported and left in place.
void WipeFile(MainWindowOps& window, const std::string& path);

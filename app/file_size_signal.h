#pragma once

// Makes a write past the file size limit (ulimit -f) fail with EFBIG, which
// a run reports like a full disk and cleans up after, instead of killing the
// program with SIGXFSZ in the middle of it (POSIX systems; Windows has no such
// signal). False, with errno set, on failure.
bool IgnoreFileSizeSignal();

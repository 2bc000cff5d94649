#include "file_size_signal.h"

// Windows has no file size limit that signals: a write past what the disk
// holds fails like any other, and the run reports it.
bool IgnoreFileSizeSignal()
{
    return true;
}

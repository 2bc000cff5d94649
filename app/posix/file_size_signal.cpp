/*
 * Sets SIGXFSZ to ignored for the whole process through sigaction.
 */
#include "file_size_signal.h"

#include <csignal>

bool IgnoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
}

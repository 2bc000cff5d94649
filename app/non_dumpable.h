#pragma once

// Keeps the process's memory, which holds passwords and decrypted contents
// while the program runs, out of core dumps and away from debuggers and other
// programs of the same user (/proc/PID/mem, ptrace), as password managers do:
// the process is marked not dumpable and its core file size limit is 0.
// On Windows, a crash report leaves the heap, where the passwords and the
// contents are, out of the memory it collects.
// False, with errno set, when a step failed.
bool MakeProcessNonDumpable();

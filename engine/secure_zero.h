#pragma once

#include <cstddef>
#include <string>

// Wiping secrets (passwords, deciphered bytes) before their memory is freed
// or reused, so that nothing of them is left for a core dump or another
// reader of the process's memory.

// Overwrites `size` bytes at `data` with zeros. Unlike memset, the compiler
// may not leave the stores out because nothing reads the bytes afterwards.
void SecureZero(void* data, std::size_t size);

// Zeros the whole of the string's buffer, up to its capacity, and empties
// it. The buffer stays the string's, so text put in later lands in the same
// place as long as it fits.
void SecureClear(std::string& text);

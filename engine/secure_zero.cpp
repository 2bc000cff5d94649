// The one place that knows how this system wipes memory: glibc's
// explicit_bzero here; SecureZeroMemory would take its place on Windows.
#include "secure_zero.h"

#include <string.h>

void SecureZero(void* data, std::size_t size)
{
    explicit_bzero(data, size);
}

void SecureClear(std::string& text)
{
    // Growing to the capacity never reallocates, and makes the bytes past
    // the end part of the string, where they may be written.
    text.resize(text.capacity());
    SecureZero(text.data(), text.size());
    text.clear();
}

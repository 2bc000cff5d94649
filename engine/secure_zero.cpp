#include "secure_zero.h"

// SecureZero itself is each system's own: posix/ and win32/
// secure_zero_system.cpp.

void SecureClear(std::string& text)
{
    // Growing to the capacity never reallocates, and makes the bytes past
    // the end part of the string, where they may be written.
    text.resize(text.capacity());
    SecureZero(text.data(), text.size());
    text.clear();
}

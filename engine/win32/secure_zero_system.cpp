#include "secure_zero.h"

#include <windows.h>

// SecureZeroMemory: a write the compiler may not drop as dead.
void SecureZero(void* data, std::size_t size)
{
    SecureZeroMemory(data, size);
}

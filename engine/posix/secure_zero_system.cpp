#include "secure_zero.h"

#include <string.h>

// glibc's explicit_bzero: a write the compiler may not drop as dead.
void SecureZero(void* data, std::size_t size)
{
    explicit_bzero(data, size);
}

// What the file layer does alike on every system; each system's own part is
// in posix/file_io.cpp or win32/file_io.cpp.
#include "file_io.h"

#include <utility>

File::File(File&& other) noexcept : native_(std::exchange(other.native_, {})), error_(other.error_)
{
}

AtomicOutputFile::AtomicOutputFile(AtomicOutputFile&& other) noexcept
    : file_(std::move(other.file_)),
      native_(std::exchange(other.native_, {})),
      written_(other.written_),
      committed_(std::exchange(other.committed_, true)),
      error_(other.error_)
{
}

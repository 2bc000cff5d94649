# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, in its posix
# thread model (std::thread and std::mutex need it); programs built this way
# (test discovery and ctest included) run under wine.
#   cmake -S . -B build-windows --toolchain cmake/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ULMAVEX_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ULMAVEX_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ULMAVEX_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ULMAVEX_CROSS_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ULMAVEX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ULMAVEX_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ULMAVEX_WINE})

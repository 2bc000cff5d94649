# Cross-compiles for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu;
# programs built this way (test discovery and ctest included) run under
# qemu-aarch64 from qemu-user, which finds the ARM C and C++ libraries in
# /usr/aarch64-linux-gnu.
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ULMAVEX_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ULMAVEX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ULMAVEX_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${ULMAVEX_CROSS_TRIPLE})
# Programs (moc, the emulator) come from the build machine; libraries and
# headers only from the ARM tree, so nothing built for x86-64 is linked in.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ULMAVEX_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ULMAVEX_QEMU_AARCH64} -L /usr/${ULMAVEX_CROSS_TRIPLE})

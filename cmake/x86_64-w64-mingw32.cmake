# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the "posix"
# thread model, which GoogleTest needs); programs built this way (test
# discovery and ctest included) run under wine, in a private prefix inside the
# build folder, so that nothing is written to the user's own ~/.wine.
# It is loaded by Qt's toolchain file (the "win64" preset).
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

# The C and C++ run-time libraries and winpthread linked in, so that every
# program runs on its own, with no DLL to find beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(ULMAVEX_WINE wine REQUIRED)
set(ULMAVEX_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The wine prefix the Windows programs run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_COMMAND} -E env WINEPREFIX=${ULMAVEX_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
  ${ULMAVEX_WINE})

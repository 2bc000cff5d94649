#!/usr/bin/env bash
# Builds the program and its tests for 64-bit Windows into build-windows/
# with Debian's MinGW-w64, against the Qt for Windows that
# scripts/build-qt-windows.sh builds once per machine and keeps in its cache
# (the first run compiles Qt: see the README), and leaves
#   build-windows/ulmavex-<version>-win64.zip        the portable folder:
#     ulmavex.exe, the Qt DLLs and plugins it loads, the compiler's run-time
#     DLLs, Qt's Russian texts and the licences;
#   build-windows/ulmavex-<version>-win64-setup.exe  the installer (NSIS) of
#     the same folder.
# The tests run under wine (ctest --test-dir build-windows); the cross
# compiler's toolchain file names wine as the emulator.
set -euo pipefail
cd "$(dirname "$0")/.."
# googletest: its sources, built here for Windows, as Debian ships no
# Windows library.
bash scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64 googletest qt6-translations-l10n dpkg-dev nsis

qt=$(bash scripts/build-qt-windows.sh | tail -n 1)

# Qt's toolchain file finds the Windows Qt and the host's tools (moc, rcc,
# uic from Debian's Qt of the same version), then loads the compiler's.
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
cmake -S . -B build-windows --toolchain "$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/x86_64-w64-mingw32.cmake" -DULMAVEX_WINEPREFIX="$WINEPREFIX" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULMAVEX_MPFR_ORACLE=OFF -DULMAVEX_WERROR=ON >/dev/null

# Test discovery runs each test program under wine as it is linked: one wine
# server for the whole build, started (and the prefix made) before it.
mkdir -p "$WINEPREFIX"
wineserver -p || true
trap 'wineserver -k' EXIT
wine cmd /c exit
cmake --build build-windows -j"$(nproc)"
cmake --build build-windows --target ulmavex_zip ulmavex_installer
ls -l build-windows/ulmavex-*-win64.zip build-windows/ulmavex-*-win64-setup.exe

#!/usr/bin/env bash
# Builds the program and its tests for 64-bit Windows into build-windows/
# (the "win64" preset) with Debian's MinGW-w64, against the Qt for Windows that
# scripts/build-qt-windows.sh builds once per machine and keeps in its cache
# (the first run compiles Qt: see the README), and leaves
#   build-windows/ulmavex-<version>-win64.zip        the portable folder:
#     ulmavex.exe, the Qt DLLs and plugins it loads, the compiler's run-time
#     DLLs, Qt's Russian texts and the licences;
#   build-windows/ulmavex-<version>-win64-setup.exe  the installer (NSIS) of
#     the same folder.
# scripts/test-windows.sh runs the tests and the installer under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh win64

# The preset's toolchain is Qt's, which finds the Windows Qt and the host's
# tools (moc, rcc, uic from Debian's Qt of the same version), then loads the
# compiler's. The prefix and wine's settings are in the preset too.
ULMAVEX_QT_WINDOWS=$(bash scripts/build-qt-windows.sh | tail -n 1)
export ULMAVEX_QT_WINDOWS
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
# libsodium for Windows, built once per machine and cached the same way.
sodium=$(bash scripts/build-libsodium.sh x86_64-w64-mingw32 | tail -n 1)
cmake --preset win64 -DULMAVEX_SODIUM_ROOT="$sodium" >/dev/null

# Test discovery runs each test program under wine as it is linked: one wine
# server for the whole build, kept running between the programs (without it
# each would start its own, at a few seconds each). The first start creates
# the prefix and starts wine's own services, which keep the output they were
# given open until the server ends: they get none.
mkdir -p "$WINEPREFIX"
wineserver -p || true
trap 'wineserver -k' EXIT
# cmd's status is not what is looked at: whether the prefix works shows in
# the steps that follow.
wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
cmake --build --preset win64 -j"$(nproc)"
cmake --build --preset win64 --target ulmavex_zip ulmavex_installer
ls -l build-windows/ulmavex-*-win64.zip build-windows/ulmavex-*-win64-setup.exe

#!/usr/bin/env bash
# Cross-builds the engine and its tests for 64-bit Windows into build-win64/
# with Debian's MinGW-w64, and runs them under wine (64-bit) in a private
# prefix, build-win64/wineprefix, so that nothing is written to ~/.wine.
# There the file layer is engine/win32/; the recorded keystream vectors and
# the committed container in tests/engine/fixtures prove that Windows reads
# and writes the very bytes the Linux builds do.
# Left out of the run: the "large" tests (gigabytes of data) and the "long"
# ones (10^8 keystream steps), as on ARM.
# What wine cannot show (symbolic links, access control lists, NTFS's own
# rules) is in the README, under "Windows".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh win64
# The prefix and wine's settings are in the "win64" preset.
export WINEPREFIX="$PWD/build-win64/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
cmake --preset win64 >/dev/null

# One wine server for the whole stage, kept running between the programs:
# without it each test would start its own, at a few seconds each. One that
# already runs for this prefix serves as well. The first start creates the
# prefix and starts wine's own services, which keep the output they were
# given open until the server ends: they get none.
mkdir -p "$WINEPREFIX"
wineserver -p || true
trap 'wineserver -k' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1

# Test discovery runs each test program under wine as it is linked.
cmake --build --preset win64 -j"$(nproc)"
# Now and then wine's client loses its link to the server as a test program
# ends ("wine client error: ... write: Bad file descriptor") and the test
# counts as failed though its checks passed; a failed test is therefore run
# once more, and only one that fails twice fails the stage.
ctest --preset win64 -j"$(nproc)" --repeat until-pass:2

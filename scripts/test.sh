#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; builds the Debian
# package and checks it (scripts/package.sh, scripts/check-package.sh); then
# builds and runs the tests again under the sanitizers (scripts/sanitize.sh),
# cross-builds the engine for 64-bit ARM and runs its tests under qemu
# (scripts/cross-arm.sh), builds the program, its tests and its installer for
# 64-bit Windows and runs them under wine (scripts/build-windows.sh,
# scripts/test-windows.sh), and fuzzes (scripts/fuzz.sh). The "long" tests (the x87 and integer
# keystream compared over 10^8 steps) run on demand: ctest --test-dir build -L long.
# Each build is a preset in CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything every stage needs, once; the stages do not look again.
bash scripts/install-deps.sh all
export ULMAVEX_DEPS_READY=1
bash scripts/build.sh
ctest --preset default -j"$(nproc)"
# The Debian package, built with Debian's flags, then checked and unpacked.
bash scripts/package.sh
bash scripts/check-package.sh
# The same tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
bash scripts/sanitize.sh
# The engine and its tests on 64-bit ARM, under qemu.
bash scripts/cross-arm.sh
# The program, its tests and its installer on 64-bit Windows, under wine. The
# first run on a machine builds Qt for Windows once (see the README).
bash scripts/build-windows.sh
bash scripts/test-windows.sh
# A minute of fuzzing for each fuzz target.
bash scripts/fuzz.sh 60

#!/usr/bin/env bash
# Cross-builds the engine and its tests for 64-bit ARM (aarch64) into
# build-arm64/ with Debian's cross compiler, and runs them under qemu-aarch64.
# There the keystream is the integer one; the recorded vectors and the
# committed container in tests/engine/fixtures prove that it reads and writes
# the very bytes the x86 build does.
# Left out of the run: the "large" tests (gigabytes of data), the "long" ones
# (the x87 against the integer step: x86 only, never built here), and the
# "gconv" one, which needs glibc's charset modules for ARM, absent from the
# cross compiler's C library.
# The window layer is not built: its ARM Qt libraries would have to come from
# apt with arm64 added as a second architecture.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh arm64
# libsodium for ARM, built once per machine and cached (scripts/build-libsodium.sh).
sodium=$(bash scripts/build-libsodium.sh aarch64-linux-gnu | tail -n 1)
cmake --preset arm64 -DULMAVEX_SODIUM_ROOT="$sodium" >/dev/null
# Test discovery runs each test program under qemu as it is linked.
cmake --build --preset arm64 -j"$(nproc)"
ctest --preset arm64 -j"$(nproc)"

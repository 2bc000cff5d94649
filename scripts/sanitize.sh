#!/usr/bin/env bash
# Builds the program and its tests a second time, with AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer, into build-asan/ and runs the
# tests there. The "large" tests (gigabytes of data) and the "long" ones
# (10^8 generator steps per password) are left out: under the sanitizers each
# takes minutes, longer than all the others together. So are the "install"
# ones, which check the installed data files, the same in both builds, and
# "atspi", which drives the real program on Xvfb by the clock (the GUI tests
# run the same accessibility code here).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# Any report stops the program with an error, so ctest sees the failure.
# Test discovery runs the test programs during the build, so the options
# are in place before it starts.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

# -O1 and line tables only: a quarter less compile time than -O2 -g, with
# file and line in every stack the sanitizers print.
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="$flags -O1 -g1" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE 'large|long|install|atspi'

#!/usr/bin/env bash
# Builds the program and its tests a second time, with AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer, into build-asan/ and runs the
# tests there. The "large" tests (gigabytes of data) and the "long" ones
# (10^8 generator steps per password) are left out: under the sanitizers each
# takes minutes, longer than all the others together. So are the "install"
# ones, which check the installed data files, the same in both builds, and
# "atspi", which drives the real program on Xvfb by the clock (the GUI tests
# run the same accessibility code here).
# The flags and the sanitizers' options are in the "sanitize" preset.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh sanitize
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)"

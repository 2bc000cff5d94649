#!/usr/bin/env bash
# Reads the program over AT-SPI, the way a screen reader (Orca) does: starts
# it on Xvfb with a session bus and the accessibility bus, drives it with the
# keyboard, prints the accessibility tree of the main window, the help box,
# both password dialogs and an error box, and checks their roles, names,
# relations and events (scripts/atspi_dump.py says which). Exits non-zero
# when a check fails. CTest runs it as the test "atspi".
# Usage: scripts/atspi-dump.sh [program] (default build/app/ulmavex, built
# first when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
program=${1:-build/app/ulmavex}
if [[ ! -x $program ]]; then
  bash scripts/build.sh
fi
# The accessibility bus is started on demand by the session bus
# (at-spi-bus-launcher); Qt joins it without a screen reader's go-ahead.
exec xvfb-run -a -s "-screen 0 1024x768x24" \
  dbus-run-session -- /usr/bin/python3 scripts/atspi_dump.py "$program"

#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# touching apt only when something is missing. Extra package names may be
# given as arguments.
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-base-private-dev libgl-dev
  libgtest-dev libgmock-dev libmpfr-dev libgmp-dev
  fonts-liberation2 fonts-dejavu-core qt6-translations-l10n
  clang libclang-rt-14-dev llvm-14
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl file
  xvfb xauth openbox xdotool dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

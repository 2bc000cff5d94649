#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# touching apt only when something is missing.
#   install-deps.sh [stage...] [package...]
# Without arguments: what building, running and the tests in build/ need.
# A stage adds what one more build of the test command needs: package,
# sanitize, fuzz, arm64, win64, screenshots; "all" adds every stage. Other
# arguments are package names.
# The test command installs everything once and sets ULMAVEX_DEPS_READY, so
# that the stage scripts it runs, which each call this for themselves when
# run alone, do not look again.
set -euo pipefail
if [[ ${ULMAVEX_DEPS_READY:-} == 1 ]]; then exit 0; fi

packages=(
  g++ make cmake pkg-config ccache libsodium-dev age
  qt6-base-dev qt6-base-private-dev libgl-dev
  libgtest-dev libgmock-dev libmpfr-dev libgmp-dev
  fonts-liberation2 fonts-dejavu-core qt6-translations-l10n
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl file
  xvfb xauth openbox xdotool dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
  e2fsprogs btrfs-progs xfsprogs
)
declare -A stage=(
  [package]="dpkg-dev lintian"
  [sanitize]=""
  [fuzz]="clang libclang-rt-14-dev llvm-14"
  # googletest: its sources, built for the target, as no library for it is
  # installed; libsodium is built for it from Debian's source
  # (scripts/build-libsodium.sh), with the autotools.
  [arm64]="g++-aarch64-linux-gnu qemu-user googletest autoconf automake libtool dpkg-dev"
  # The Windows program: Qt for Windows is built from Debian's qt6-base
  # source with the host's Qt tools (scripts/build-qt-windows.sh); nsis makes
  # the installer.
  [win64]="g++-mingw-w64-x86-64-posix wine wine64 googletest dpkg-dev ninja-build qt6-base-dev-tools nsis unzip imagemagick autoconf automake libtool"
  [screenshots]="imagemagick librsvg2-bin qt6ct"
)
for argument in "$@"; do
  if [[ $argument == all ]]; then
    for name in "${!stage[@]}"; do read -ra more <<<"${stage[$name]}"; packages+=("${more[@]}"); done
  elif [[ -v stage[$argument] ]]; then
    read -ra more <<<"${stage[$argument]}"
    packages+=("${more[@]}")
  else
    packages+=("$argument")
  fi
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  # A package named by two stages is installed once.
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

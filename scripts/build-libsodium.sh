#!/usr/bin/env bash
# Builds libsodium, the cryptography of age files, as a static library for a
# target Debian has no package of it for here (64-bit Windows, or 64-bit ARM
# without a second dpkg architecture), from Debian's own libsodium source with
# Debian's cross compiler, and installs it into a cache folder outside the
# checkout:
#   ${ULMAVEX_CACHE:-/var/cache/ulmavex}/libsodium/<triple>-<key>
#   build-libsodium.sh x86_64-w64-mingw32 | aarch64-linux-gnu
# The key covers the source version, the compiler and this recipe; a build
# runs under a lock in a temporary folder renamed into place only when
# complete, as scripts/build-qt-windows.sh does for Qt. Prints the prefix as
# the last line of its output; everything else goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian-source.sh

triple=${1:?usage: build-libsodium.sh TRIPLE}
cache=${ULMAVEX_CACHE:-/var/cache/ulmavex}/libsodium
log() { echo "build-libsodium: $*" >&2; }

case $triple in
  x86_64-w64-mingw32) compilers=(g++-mingw-w64-x86-64-posix); cc=$triple-gcc-posix ;;
  aarch64-linux-gnu) compilers=(g++-aarch64-linux-gnu); cc=$triple-gcc ;;
  *) log "no recipe for $triple"; exit 2 ;;
esac
bash scripts/install-deps.sh libsodium-dev dpkg-dev make autoconf automake libtool "${compilers[@]}" >&2

# The source of the very libsodium the native build links.
read -r src_package src_version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' libsodium-dev)
# No assembly: the portable C of every primitive, as libsodium picks the
# fastest of its C implementations (SSSE3, AVX2) at run time on x86-64.
options=(--host="$triple" --disable-shared --enable-static --disable-debug --disable-dependency-tracking --with-pic)
recipe=1
key_text=$(printf '%s\n' "recipe $recipe" "$src_package $src_version" "$("$cc" --version | head -n 1)" "${options[*]}")
key=$triple-${src_version%%+*}-$(sha256sum <<<"$key_text" | cut -c1-16)
prefix=$cache/$key

mkdir -p "$cache"
if [[ -f $prefix/lib/libsodium.a ]]; then
  log "reusing $prefix"
  echo "$prefix"
  exit 0
fi
exec {lock}>"$cache/$key.lock"
flock "$lock"
if [[ -f $prefix/lib/libsodium.a ]]; then
  echo "$prefix"
  exit 0
fi

tmp=$(mktemp -d "$cache/tmp-$key.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
unpack_debian_source "$src_package" "$src_version" "$cache" "$tmp/src"
cd "$tmp/src"
start=$(date +%s)
# Debian's source has no configure script of its own: its build makes one.
autoreconf -fi >&2
./configure --prefix="$prefix" "${options[@]}" >&2
make -j"$(nproc)" >&2
make install DESTDIR="$tmp/stage" >&2
mkdir -p "$tmp/stage$prefix/licenses"
cp LICENSE "$tmp/stage$prefix/licenses/libsodium-LICENSE.txt"
printf '%s\n' "$src_package $src_version" >"$tmp/stage$prefix/licenses/libsodium-version.txt"
log "built in $(( $(date +%s) - start )) s"
rm -rf "$prefix"
mv "$tmp/stage$prefix" "$prefix"
log "installed $prefix"
echo "$prefix"

#!/usr/bin/env bash
# Builds the Qt libraries the Windows program needs (Core, Gui, Widgets, Test,
# the windows and offscreen platform plugins and the native Windows style) from
# Debian's own qt6-base source, with Debian's MinGW-w64 compiler and the host
# Qt's tools (moc, rcc, uic), and installs them into a cache folder outside the
# checkout:
#   ${ULMAVEX_CACHE:-/var/cache/ulmavex}/qt-windows/<key>
# The key covers the source version, the compiler, the configure options and
# this script's build recipe, so a change to any of them builds a
# new Qt beside the old one. A finished Qt is reused by every later build on
# the machine. The build runs under a lock in a temporary folder that is
# renamed into place only when the installation is complete, so a failed or
# interrupted build never leaves a half Qt that looks finished.
# Prints the Qt prefix as the last line of its output; everything else goes to
# standard error. ULMAVEX_QT_JOBS sets the compile jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian-source.sh

triple=x86_64-w64-mingw32
cache=${ULMAVEX_CACHE:-/var/cache/ulmavex}/qt-windows
jobs=${ULMAVEX_QT_JOBS:-$(nproc)}

log() { echo "build-qt-windows: $*" >&2; }

bash scripts/install-deps.sh g++-mingw-w64-x86-64-posix dpkg-dev ninja-build qt6-base-dev-tools >&2

# The Windows Qt must be the very version whose tools (moc, rcc, uic) run here.
read -r src_package src_version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' qt6-base-dev)
# The host Qt's CMake packages (Qt6HostInfo, Qt6CoreTools...) live in the
# multiarch folder, which the build does not find from QT_HOST_PATH alone.
host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
compiler="$("$triple-g++-posix" -dumpfullversion) $(dpkg-query -W -f='${Package} ${Version} ' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev)"

# The smallest Qt that runs the window: no OpenGL, D-Bus, ICU, SQL or network,
# every third-party library the bundled copy. Debian's source lacks
# 3rdparty/wintab, which the tablet support needs. Gui compiles its DirectWrite
# font engine only with Direct2D on, while the windows plugin uses it either
# way; Direct2D 1.1 would add the direct2d platform plugin, which is not used.
options=(
  -release -shared -nomake examples -nomake tests
  -xplatform win32-g++
  -no-opengl -no-dbus -no-icu -no-openssl
  -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre -no-libjpeg
  -no-feature-sql -no-feature-network -no-feature-xml -no-feature-printsupport
  -no-feature-concurrent -no-feature-vulkan -no-feature-tabletevent
  -no-feature-gif -feature-direct2d -no-feature-direct2d1_1
)

toolchain="set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)"

# Bump when the steps below change what gets installed.
recipe=1
key_text=$(printf '%s\n' "recipe $recipe" "$src_package $src_version" "$compiler" "$host_cmake" "${options[*]}" "$toolchain")
key=${src_version%%+*}-$(sha256sum <<<"$key_text" | cut -c1-16)
prefix=$cache/$key

mkdir -p "$cache"
if [[ -f $prefix/lib/cmake/Qt6/Qt6Config.cmake ]]; then
  log "reusing $prefix"
  echo "$prefix"
  exit 0
fi

exec {lock}>"$cache/$key.lock"
log "waiting for the lock on $cache/$key.lock"
flock "$lock"
if [[ -f $prefix/lib/cmake/Qt6/Qt6Config.cmake ]]; then
  log "built meanwhile by another run: $prefix"
  echo "$prefix"
  exit 0
fi

tmp=$(mktemp -d "$cache/tmp-$key.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
log "unpacking into $tmp/src"
unpack_debian_source "$src_package" "$src_version" "$cache" "$tmp/src"
printf '%s\n' "$toolchain" >"$tmp/toolchain.cmake"

# Configured for its final place and installed into a staging tree, so every
# path written into the installation names the cache folder.
mkdir "$tmp/build"
cd "$tmp/build"
start=$(date +%s)
log "configuring: ${options[*]}"
"$tmp/src/configure" -prefix "$prefix" -qt-host-path /usr "${options[@]}" \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tmp/toolchain.cmake" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" >&2
log "building with $jobs jobs"
nice -n 19 cmake --build . --parallel "$jobs" >&2
DESTDIR=$tmp/stage cmake --install . --strip >&2
log "built in $(( $(date +%s) - start )) s"

# The licence texts travel with the libraries: Qt's LGPL (a supplement to the
# GPL 3) and Debian's copyright file, which names every bundled library's
# licence and where the source comes from.
printf '%s\n' "$key_text" >"$tmp/stage$prefix/ulmavex-qt-key.txt"
mkdir "$tmp/stage$prefix/licenses"
cp "$tmp/src/LICENSES/LGPL-3.0-only.txt" "$tmp/src/LICENSES/GPL-3.0-only.txt" \
  "$tmp/stage$prefix/licenses/"
cp "$tmp/src/debian/copyright" "$tmp/stage$prefix/licenses/qt6-base-copyright.txt"
printf '%s\n' "$src_package $src_version" >"$tmp/stage$prefix/licenses/qt6-base-version.txt"
rm -rf "$prefix" # a folder by that name without Qt6Config.cmake is no finished Qt
mv "$tmp/stage$prefix" "$prefix"
log "installed $prefix"
echo "$prefix"

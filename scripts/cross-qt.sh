#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source, once, and keeps the installed
# result outside the tree; prints the folder that holds it. A later run, and CI on the same
# machine, find it there: the folder's name carries the Qt version and a hash of the options and
# the toolchain, so changing either builds anew beside the old one.
#   VORNIC_CROSS_CACHE   where the builds are kept (default ~/.cache/vornic)
#   scripts/cross-qt.sh --cached   only says whether it is there: prints it, or fails
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# The host's Qt tools (moc, rcc, uic) run during the cross build: the target must be the same version.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
options=(
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_pkg_config=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_testlib=ON
  # Debian's source lacks the non-free wintab.h; Debian's cross patch turns androiddeployqt on.
  -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF
  # The program paints with the raster engine: the Direct2D plugin, and DirectWrite, which Qt
  # builds only with it and uses only when asked to (GDI is its default), only cost build time.
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite=OFF -DFEATURE_directwrite3=OFF
)
key=$( (printf '%s\n' "${options[@]}"; cat "$toolchain") | sha256sum | cut -c1-12)
cache=${VORNIC_CROSS_CACHE:-$HOME/.cache/vornic}
prefix=$cache/qt6-base-${version//[^A-Za-z0-9.]/_}-mingw64-$key

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
if [ "${1:-}" = "--cached" ]; then
  exit 1
fi

# A build that was stopped goes on where it was.
work=$cache/.build-$key
rm -rf "$prefix"
mkdir -p "$work"
(
  cd "$work"
  if [ ! -f src/.unpacked ]; then
    rm -rf src
    echo "Fetching qt6-base $version source from the Debian archive" >&2
    apt-get source --download-only "qt6-base=$version" >/dev/null 2>&1 ||
      apt-get source --download-only "qt6-base=$version" >&2
    dpkg-source -x qt6-base_*.dsc src >/dev/null
    touch src/.unpacked
  fi
  echo "Configuring the cross Qt in $work" >&2
  cmake -S src -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >configure.log 2>&1 ||
    { tail -40 configure.log >&2; exit 1; }
  echo "Building the cross Qt (about half an hour to an hour on two cores)" >&2
  cmake --build build -j"$(nproc)" >build.log 2>&1 || { tail -40 build.log >&2; exit 1; }
  cmake --install build >install.log 2>&1 || { tail -40 install.log >&2; exit 1; }
) >&2
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"

#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source, and its serial port module from
# Debian's qt6-serialport source into the same folder, once, and keeps the installed result outside
# the tree; prints the folder that holds it. A later run, and CI on the same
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

# The serial port module, built against the Qt above into the same folder; a folder that has the
# base already (built before the module was needed) only gets the module.
serialport_version=$(dpkg-query -W -f='${Version}' qt6-serialport-dev)
module_mark=$prefix/.serialport-${serialport_version//[^A-Za-z0-9.]/_}

if [ -f "$prefix/.complete" ] && [ -f "$module_mark" ]; then
  echo "$prefix"
  exit 0
fi
if [ "${1:-}" = "--cached" ]; then
  exit 1
fi

# Fetches a Debian source package into src/ of the current folder, once.
unpack_source() {
  if [ ! -f src/.unpacked ]; then
    rm -rf src
    echo "Fetching $1 $2 source from the Debian archive" >&2
    apt-get source --download-only "$1=$2" >/dev/null 2>&1 ||
      apt-get source --download-only "$1=$2" >&2
    dpkg-source -x "$1"_*.dsc src >/dev/null
    touch src/.unpacked
  fi
}

if [ ! -f "$prefix/.complete" ]; then
  # A build that was stopped goes on where it was.
  work=$cache/.build-$key
  rm -rf "$prefix"
  mkdir -p "$work"
  (
    cd "$work"
    unpack_source qt6-base "$version"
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
fi

work=$cache/.build-serialport-$key
mkdir -p "$work"
(
  cd "$work"
  unpack_source qt6-serialport "$serialport_version"
  echo "Building the cross Qt Serial Port in $work" >&2
  # Qt's configure wrapper finds the Qt above and chains the same toolchain.
  "$prefix/bin/qt-cmake" -S src -B build -G Ninja -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF >configure.log 2>&1 ||
    { tail -40 configure.log >&2; exit 1; }
  cmake --build build -j"$(nproc)" >build.log 2>&1 || { tail -40 build.log >&2; exit 1; }
  cmake --install build >install.log 2>&1 || { tail -40 install.log >&2; exit 1; }
) >&2
touch "$module_mark"
rm -rf "$work"
echo "$prefix"

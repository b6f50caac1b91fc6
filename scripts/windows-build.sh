#!/usr/bin/env bash
# Installs what is missing, builds Qt for Windows once (kept outside the tree, see
# scripts/cross-qt.sh) and cross-builds Vornic from the same CMake project into the folder given
# (default build-win/): vornic.exe beside its Qt and MinGW libraries and its platforms/ and
# styles/ plugins, with the tests. Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-win}
shift || true
"$root/scripts/windows-deps.sh"
qt=$("$root/scripts/cross-qt.sh")
# Qt's own configure wrapper chains the toolchain and the host tools; the toolchain is named
# again because Qt remembers where it was when Qt was built. -O2 as on Linux: at -O3 GCC 12 warns
# falsely of overlapping copies inside std::string (its bug 105329).
"$qt/bin/qt-cmake" -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DVORNIC_CROSS_QT="$qt" "$@" >/dev/null
cmake --build "$root/$dir" -j"$(nproc)"

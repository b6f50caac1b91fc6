#!/usr/bin/env bash
# Installs what is missing, builds the Windows program (scripts/windows-build.sh) and runs its
# tests under wine: the GoogleTest units, the Qt Test programs on the offscreen platform, and the
# installer (built, installed silently, the installed program started and closed, uninstalled).
# The wine prefix is made once and kept beside the cross Qt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/windows-build.sh" build-win

qt=$("$root/scripts/cross-qt.sh")
source "$root/scripts/wine-env.sh"
# One at a time: a Windows program's wine process is slow to start, and two share one wineserver.
ctest --test-dir "$root/build-win" --output-on-failure -j1

#!/usr/bin/env bash
# Runs a command on a display of its own (Xvfb, 1024x768 unless given), for a Windows test whose
# wine draws a window (a console, say):
#   with-own-display.sh [--screen WIDTHxHEIGHT] COMMAND [ARGUMENTS...]
# Wine's desktop takes the display of the wine server's first program, so a server still running
# from an earlier test is let go first.
set -u
here=$(cd "$(dirname "$0")" && pwd)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true' EXIT
wineserver -w
size=
if [ "$1" = --screen ]; then
  size=$2
  shift 2
fi
source "$here/own-display.sh"
start_own_display $size || { echo "no virtual display"; exit 1; }
"$@"

#!/usr/bin/env bash
# Runs a command on a display of its own (Xvfb), for a Windows test whose wine draws a window (a
# console, say):  with-own-display.sh COMMAND [ARGUMENTS...]
# Wine's desktop takes the display of the wine server's first program, so a server still running
# from an earlier test is let go first.
set -u
here=$(cd "$(dirname "$0")" && pwd)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true' EXIT
wineserver -w
source "$here/own-display.sh"
start_own_display
"$@"

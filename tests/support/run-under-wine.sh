#!/bin/sh
# Runs one test program of the Windows build under wine, as ctest's command:
#   run-under-wine.sh qt|gtest PROGRAM.exe [ARGUMENTS...]
# A Qt Test program under wine writes nothing when its output is a pipe or a file, so its
# results go to a file of their own (-o FILE,txt) that is printed afterwards. Each program starts
# without a settings file: its application-data folder is a fresh one of its own.
# WINEPREFIX and WINEPATH come from the caller (scripts/windows-test.sh).
set -u
kind=$1
program=$2
shift 2
wine=${VORNIC_WINE:-wine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/appdata"
APPDATA=$(winepath -w "$work/appdata" 2>/dev/null)
export APPDATA WINEDEBUG=-all
if [ "$kind" = qt ]; then
  "$wine" "$program" -o "$(winepath -w "$work/out.txt" 2>/dev/null),txt" "$@" >/dev/null 2>&1
  status=$?
  cat "$work/out.txt" 2>/dev/null || echo "no results: the program ended with status $status before writing any"
else
  "$wine" "$program" "$@" >"$work/out.txt" 2>&1
  status=$?
  cat "$work/out.txt"
fi
exit $status

#!/bin/sh
# Runs one test program of the Windows build under wine, as ctest's command:
#   run-under-wine.sh gtest|qt PROGRAM.exe [NAME=VALUE...] [-- ARGUMENTS...]
# Wine hands a Windows program no QT_ variable of its own environment, so the NAME=VALUE pairs
# (QT_QPA_PLATFORM=offscreen, say) are set by a batch file that starts the program. A Qt Test
# program under wine writes nothing when its output is a pipe or a file, so its results go to a
# file of their own (-o FILE,txt) that is printed afterwards. Each program starts without a
# settings file (its application-data folder is a fresh one of its own) and in the English (US)
# regional settings, which wine takes from LC_ALL, and with the screen setting VORNIC_WINE_DPI
# (wine's LogPixels: 96 for 100 %, 144 for 150 %; 96 unless given). The prefix keeps that
# setting, so each run sets it for itself and a run at another one sets 96 back when it ends.
# WINEPREFIX and WINEPATH come from the caller (scripts/windows-test.sh).
set -u
kind=$1
program=$2
shift 2
wine=${VORNIC_WINE:-wine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/appdata"
export WINEDEBUG=-all LC_ALL=en_US.UTF-8

# A line of the batch file, as cmd reads it (printf: a shell's echo would take "\t" for a tab).
line() { printf '%s\r\n' "$1"; }
windows() { winepath -w "$1" 2>/dev/null; }
screen_setting() { line "reg add \"HKCU\\Control Panel\\Desktop\" /v LogPixels /t REG_DWORD /d $1 /f >nul"; }
write_batch() {
  {
    line "@echo off"
    # Written first: where it is missing, wine never ran the batch at all.
    line "echo started> \"$(windows "$work/started")\""
    screen_setting "${VORNIC_WINE_DPI:-96}"
    line "set \"APPDATA=$(windows "$work/appdata")\""
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
      line "set \"$1\""
      shift
    done
    [ "${1:-}" = "--" ] && shift
    if [ "$kind" = qt ]; then
      line "\"$(windows "$program")\" -o \"$(windows "$work/out.txt"),txt\" $*"
    else
      line "\"$(windows "$program")\" $* > \"$(windows "$work/out.txt")\" 2>&1"
    fi
    line "set status=%ERRORLEVEL%"
    [ "${VORNIC_WINE_DPI:-96}" = 96 ] || screen_setting 96
    line "exit /b %status%"
  } >"$work/run.bat"
}

# Now and then wine fails to start a process at all (its server starting or going away just
# then): the batch never ran, or it ran and its cmd could not start the program (it says
# "ShellExecuteEx failed"); either way it is run again, up to three times. A program that ran
# and failed is never run again.
for attempt in 1 2 3; do
  rm -f "$work/started" "$work/out.txt"
  write_batch "$@"
  "$wine" cmd /c "$(windows "$work/run.bat")" >"$work/wine.txt" 2>&1
  status=$?
  [ -f "$work/started" ] && ! grep -q 'ShellExecuteEx failed' "$work/wine.txt" && break
  echo "wine did not run the test program (attempt $attempt, status $status)" >&2
  sleep 1
done
if [ -f "$work/out.txt" ]; then
  cat "$work/out.txt"
else
  echo "no results: the program ended with status $status before writing any"
  cat "$work/wine.txt"
fi
exit $status

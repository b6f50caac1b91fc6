#!/usr/bin/env bash
# Builds the Windows installer with CPack's NSIS generator, installs it silently under wine,
# checks what it put in place (the program with every library and plugin it needs, the Start-menu
# entry, the uninstaller), starts the installed program on a virtual display with the Windows
# platform, waits for its window, closes it as the close box would and expects it to have saved
# its settings, then uninstalls and expects nothing of it left. WINEPREFIX, WINEPATH and
# WINEDEBUG come from scripts/windows-test.sh; the installed program must not need WINEPATH.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
unset WINEPATH

# A display of our own: the installer makes a window even when silent, and the installed
# program is started on it.
source "$here/../support/own-display.sh"
start_own_display

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
installer=$(ls "$work"/pkg/vornic-*-win64.exe)
test "$(basename "$installer")" = "vornic-2.0.0.0-win64.exe"

prefix_c=$(winepath -u 'C:\' 2>/dev/null)
target="$prefix_c/Program Files/Vornic"
rm -rf "$target"
wine "$installer" /S >/dev/null 2>&1
wineserver -w
for f in vornic.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll \
  libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll Uninstall.exe; do
  test -s "$target/$f" || { echo "not installed: $f"; exit 1; }
done
menu=$(find "$prefix_c/ProgramData/Microsoft/Windows/Start Menu/Programs" "$prefix_c/users" -iname 'Vornic.lnk' 2>/dev/null | head -n 1)
[ -n "$menu" ] || { echo "no Start-menu entry"; exit 1; }

# The settings go to the user's own application-data folder, as on Windows.
roaming=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
settings="$roaming/Vornic/vornic.ini"
rm -f "$settings"
wine "$target/vornic.exe" >/dev/null 2>&1 &
app_pid=$!
window=$(visible_window_named '^Vornic$' 60) || { echo "no window came up"; exit 1; }
/usr/bin/python3 "$here/close_window.py" "$window"
timeout 30 tail --pid="$app_pid" -f /dev/null || { echo "the program did not end"; kill "$app_pid"; exit 1; }
status=0
wait "$app_pid" || status=$?
echo "exit status $status"
test "$status" -eq 0
grep -q '^\[server\]' "$settings"

wine "$target/Uninstall.exe" /S >/dev/null 2>&1
# The uninstaller copies itself away and returns before it has finished.
wineserver -w
test ! -e "$target/vornic.exe" || { echo "the uninstaller left the program"; exit 1; }
echo "installed, started, closed and uninstalled"

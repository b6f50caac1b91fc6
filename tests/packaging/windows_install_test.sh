#!/usr/bin/env bash
# Builds the Windows installer with CPack's NSIS generator, installs it silently under wine,
# checks what it put in place (the program with every library and plugin it needs, its licence
# and the notices of what it ships, the Start-menu entry, the uninstaller) and that the licence
# page shows that licence, starts the installed program on a virtual display with the Windows
# platform, waits for its window, closes it as the close box would and expects it to have saved
# its settings, then uninstalls and expects nothing of it left but the settings: no file, no
# registry key. WINEPREFIX, WINEPATH and WINEDEBUG come from scripts/windows-test.sh; the
# installed program must not need WINEPATH.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
unset WINEPATH
# Nothing is written outside the prefix and this test's folder: wine's menu builder, which would
# put the Start-menu entry's .desktop files and icons into the home's .local and .config, stays
# off, and the home is one of the test's own.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
export HOME=$work/home
mkdir -p "$HOME"

# A display of our own: the installer makes a window even when silent, and the installed
# program is started on it.
source "$here/../support/own-display.sh"
start_own_display || { echo "no virtual display"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
installer=$(ls "$work"/pkg/vornic-*-win64.exe)
test "$(basename "$installer")" = "vornic-2.0.0.0-win64.exe"

prefix_c=$(winepath -u 'C:\' 2>/dev/null)
target="$prefix_c/Program Files/Vornic"
rm -rf "$target"
wine "$installer" /S >/dev/null 2>&1
wineserver -w
for f in vornic.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6SerialPort.dll libstdc++-6.dll libgcc_s_seh-1.dll \
  libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll Uninstall.exe; do
  test -s "$target/$f" || { echo "not installed: $f"; exit 1; }
done
# The licence, and the notices of Qt (LGPL, where its source is) and of the MinGW run-time
# libraries, in the install folder; the licence page shows that licence, not CPack's placeholder.
grep -q "All rights reserved" "$target/LICENSE.txt" || { echo "no licence installed"; exit 1; }
grep -q "source package qt6-base, version $(dpkg-query -W -f='${Version}' qt6-base-dev)" "$target/LICENSE.txt" ||
  { echo "the licence does not say where Qt's source is"; exit 1; }
for f in Qt/LGPL-3.txt Qt/GPL-3.txt Qt/copyright.txt Qt/SerialPort-copyright.txt GCC/copyright.txt MinGW-w64/copyright.txt; do
  test -s "$target/notices/$f" || { echo "notice not installed: $f"; exit 1; }
done
grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$target/notices/Qt/LGPL-3.txt"
grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$target/notices/GCC/copyright.txt"
grep -q "winpthreads" "$target/notices/MinGW-w64/copyright.txt"
page=$(sed -n 's/.*MUI_PAGE_LICENSE "\(.*\)".*/\1/p' "$work"/pkg/_CPack_Packages/*/NSIS/project.nsi)
[ -n "$page" ] || { echo "the installer has no licence page"; exit 1; }
cmp "$page" "$target/LICENSE.txt" || { echo "the licence page shows another text"; exit 1; }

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
test ! -e "$target" || { echo "the uninstaller left files: $(find "$target" | head)"; exit 1; }
if wine reg query 'HKLM\Software\Vornic developers' >/dev/null 2>&1; then
  echo "the uninstaller left the registry key HKLM\Software\Vornic developers"
  exit 1
fi
test -f "$settings" || { echo "the uninstaller took the user's settings"; exit 1; }
echo "installed, started, closed and uninstalled"

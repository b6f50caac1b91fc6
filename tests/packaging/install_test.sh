#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (no errors, no warnings), unpacks it into a
# scratch root, checks its desktop entry, metainfo, manual page and command line, starts the
# installed program on a virtual display, waits for its window, closes it as the close box
# would, and expects exit status 0.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
deb=$(ls "$work"/pkg/vornic_*.deb)
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1; then
  # Its note about running as root, as tests here do, is no finding.
  grep -v 'running with root privileges' "$work/lintian.txt"
  exit 1
fi
dpkg-deb -x "$deb" "$work/root"
man --warnings -l "$work/root/usr/share/man/man1/vornic.1.gz" 2>&1 >/dev/null | (! grep .)
test -s "$work/root/usr/share/doc/vornic/copyright"
test -s "$work/root/usr/share/doc/vornic/changelog.gz"
test "$("$work/root/usr/bin/vornic" --version)" = "vornic 2.0.0.0"
desktop-file-validate "$work/root/usr/share/applications/vornic.desktop"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml >/dev/null
for size in 16 32 48 256; do
  test -s "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/vornic.png"
done

# A display of our own, for the installed program.
source "$here/../support/own-display.sh"
start_own_display || { echo "no virtual display"; exit 1; }

export XDG_CONFIG_HOME=$work/config
"$work/root/usr/bin/vornic" &
app_pid=$!
window=$(visible_window_named '^Vornic$' 20) || { echo "no window came up"; exit 1; }
# Debian's own python, which has the X library package.
/usr/bin/python3 "$here/close_window.py" "$window"
status=0
timeout 20 tail --pid="$app_pid" -f /dev/null || { echo "the program did not end"; kill "$app_pid"; exit 1; }
wait "$app_pid" || status=$?
echo "exit status $status"
test "$status" -eq 0
# A polite close saves the settings.
grep -q '^\[server\]' "$XDG_CONFIG_HOME/vornic.ini"

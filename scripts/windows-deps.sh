#!/usr/bin/env bash
# Installs what the Windows build, its tests under wine and its installer need and the machine
# lacks, and makes Qt's Debian sources fetchable. Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

packages=(
  # The cross compiler (POSIX threads, for std::thread) and Ninja, which builds the cross Qt.
  g++-mingw-w64-x86-64-posix ninja-build
  # Unpacks Qt's Debian source package and applies its patches.
  dpkg-dev
  # The Windows programs and tests run under wine (64-bit loader); the installer is NSIS's.
  wine wine64 nsis
  # The faces a Windows desktop has, "MS Sans Serif" among them, for the window under wine.
  fonts-wine
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# Qt's source comes from the deb-src twin of the Debian archive that this machine installs from,
# never from another host: the same addresses, suites and keys, with source packages.
twin=/etc/apt/sources.list.d/vornic-debian-src.sources
if [ ! -f "$twin" ]; then
  src=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$twin" ] || continue
    # Each stanza that is a Debian binary source becomes its source twin.
    awk 'BEGIN { RS=""; ORS="\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /debian/ && !/deb-src/ {
           gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" >>"$src"
  done
  if [ -f /etc/apt/sources.list ]; then
    # One-line form: 'deb [options] URI suite components'.
    grep -E '^deb[[:space:]].*debian' /etc/apt/sources.list |
      awk '{ sub(/^deb/, "deb-src"); print }' >"$src.list" || true
    if [ -s "$src.list" ]; then
      "${sudo_cmd[@]}" install -m 644 "$src.list" /etc/apt/sources.list.d/vornic-debian-src.list
    fi
    rm -f "$src.list"
  fi
  if [ -s "$src" ]; then
    "${sudo_cmd[@]}" install -m 644 "$src" "$twin"
  else
    : | "${sudo_cmd[@]}" tee "$twin" >/dev/null
  fi
  rm -f "$src"
  "${sudo_cmd[@]}" apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

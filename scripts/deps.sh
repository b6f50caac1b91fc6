#!/usr/bin/env bash
# Installs whatever the build, the program and its tests need and the machine lacks.
# Safe to run again: it asks apt only when a package is missing.
set -euo pipefail

# Each group says who calls what it installs; a minimal Debian 12 has none of them.
packages=(
  # The build: compilers, make, binutils (strip, readelf, objdump), cmake with ctest and cpack.
  build-essential binutils cmake ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # The "Serial" page: Qt's serial port library.
  qt6-serialport-dev
  libgtest-dev googletest
  # scripts/fuzz.sh: clang with libFuzzer and the sanitizer runtimes.
  clang libclang-rt-14-dev
  # The window tests and the program: fonts to lay the controls out with.
  fonts-dejavu-core fonts-liberation
  # The date-time tests: locale-gen and the locales it generates (below).
  locales
  # The program: the services database that port texts such as "telnet" are looked up in.
  netbase
  # cpack's Debian package: dpkg-shlibdeps for its dependencies, and file, with which CPack
  # picks out the shared libraries and executables to hand to it.
  dpkg-dev file
  # tests/packaging/install_test.sh: the package's desktop entry and metainfo checked, the
  # installed program started on a virtual display (Xvfb, xdpyinfo, xdotool) and closed by a
  # Python script through the X library.
  # The package is checked with lintian, which reads the manual page with man-db's tools.
  desktop-file-utils appstream lintian man-db
  xvfb x11-utils xdotool python3 python3-xlib
  # The program run without a desktop: xvfb-run (which needs xauth), and xwd for screenshots.
  xauth x11-apps
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The date-time tests read a 12-hour locale's formats; Debian ships none generated.
if ! locale -a 2>/dev/null | grep -qi '^en_US\.utf8$'; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" sed -i 's/^# *\(en_US.UTF-8 UTF-8\)/\1/; s/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi

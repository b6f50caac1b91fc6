# Sourced by scripts/windows-test.sh and bench/udp_receive/run.sh, with qt set to the cross Qt's
# folder: wine's environment for the Windows programs of the build, and the prefix, made once.
cache=${VORNIC_CROSS_CACHE:-$HOME/.cache/vornic}
export WINEPREFIX=${WINEPREFIX:-$cache/wine-prefix}
export WINEDEBUG=-all
# No offer to install wine's .NET and web-browser stand-ins, which the tests do not need, and no
# menu entries or icons of what the tests install written to the user's desktop folders.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine links the prefix's Documents, Desktop and the like to folders of the home it runs with:
# the tests get a home of their own beside the prefix, never the user's.
export HOME=$cache/wine-home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

# The test programs find Qt's and the compiler's libraries through wine's search path.
compiler_libs=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
WINEPATH="$(winepath -w "$qt/bin");$(winepath -w "$compiler_libs");$(winepath -w /usr/x86_64-w64-mingw32/lib)"
export WINEPATH

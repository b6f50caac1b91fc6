# Sourced by the packaging tests. start_own_display [WIDTHxHEIGHT] starts Xvfb (1024x768 unless
# given) on the first free display number, exports DISPLAY, leaves its process in xvfb_pid for the
# caller's exit trap, and waits until it answers.
start_own_display() {
  local n display= size=${1:-1024x768}
  for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Prints the id of the first visible window whose name matches, waiting up to SECONDS for it.
# xdotool ends at an X error when a window it is looking at goes away meanwhile (wine makes and
# drops windows of its own while a program starts), so it is asked again until the deadline.
visible_window_named() {
  local name=$1 deadline=$((SECONDS + $2)) found
  while [ "$SECONDS" -lt "$deadline" ]; do
    found=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1) || true
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.5
  done
  return 1
}

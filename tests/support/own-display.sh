# Sourced by the packaging tests: starts Xvfb on the first free display number, exports DISPLAY
# and leaves its process in xvfb_pid for the caller's exit trap, and waits until it answers.
start_own_display() {
  local n display=
  for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Sourced by the packaging tests. start_own_display [WIDTHxHEIGHT] starts Xvfb (1024x768 unless
# given) on a display number it finds free, exports DISPLAY, leaves its process in xvfb_pid for the
# caller's exit trap, and waits until it answers; it fails, with what the server said, when none
# answers in three tries.
# Xvfb picks the number itself (-displayfd) because only the server can tell whether a number is
# free: another display of the same network namespace holds its socket without a lock file this
# test can see (a test run in a chroot beside the host's), and a number chosen by looking for lock
# files would then reach that other server.
start_own_display() {
  local size=${1:-1024x768} number_file log_file attempt
  number_file=$(mktemp)
  log_file=$(mktemp)
  # A server that never answers (seen once on a loaded machine: its number written, then no
  # connection taken) is let go and started again, and what it said is shown if none answers.
  for attempt in 1 2 3; do
    : >"$number_file"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" >"$log_file" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
    export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
    for _ in $(seq 100); do
      if xdpyinfo >/dev/null 2>&1; then
        rm -f "$number_file" "$log_file"
        return 0
      fi
      sleep 0.1
    done
    echo "the virtual display $DISPLAY did not answer (attempt $attempt)" >&2
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  cat "$log_file" >&2
  rm -f "$number_file" "$log_file"
  return 1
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

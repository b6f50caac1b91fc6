#!/bin/sh
# Runs a test program with an echo board (tests/support/echo_board.py) on a pseudo-terminal and
# tells it the port's name in VORNIC_TEST_PORT:
#   run-with-echo-board.sh linux PROGRAM
#   run-with-echo-board.sh wine RUNNER PROGRAM   (the port is COM9 of wine's prefix, linked to it)
set -u
here=$(dirname "$0")
board=$here/../support/echo_board.py
work=$(mktemp -d)
if [ "$1" = wine ]; then
  link=${WINEPREFIX:?}/dosdevices/com9
  port=COM9
else
  link=$work/port
  port=$link
fi
python3 "$board" "$link" 240 >"$work/board.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT
# The board has linked the port once it has printed its terminal's path.
for _ in $(seq 50); do
  [ -s "$work/board.txt" ] && break
  sleep 0.1
done
if [ "$1" = wine ]; then
  sh "$2" qt "$3" "VORNIC_TEST_PORT=$port"
else
  VORNIC_TEST_PORT=$port "$2"
fi

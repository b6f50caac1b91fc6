#!/usr/bin/env bash
# What arrives of COUNT datagrams (64 bytes each) that a Linux sender sends to loopback as fast as
# it can and at 20,000 a second: received by the "UDP" page's socket (TNMUDP, its reader thread
# and the handler on the event loop) and by a bare receive loop, each as the Linux build and as
# the Windows build under wine, one after the other in this one run, printed side by side.
#   bench/udp_receive/run.sh [COUNT]     (default 100000)
# Needs both builds: ./scripts/build.sh build and ./scripts/windows-build.sh build-win.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
count=${1:-100000}
linux=$root/build/bench/udp_receive
# The Windows build keeps its programs beside its libraries, in its top folder.
windows=$root/build-win/bench_udp_receive.exe
qt=$("$root/scripts/cross-qt.sh" --cached)
source "$root/scripts/wine-env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# receive KIND BUILD RATE: starts that receiver, sends once it listens, prints what it received.
receive() {
  local kind=$1 build=$2 rate=$3 receiver
  rm -f "$work/port" "$work/result"
  if [ "$build" = linux ]; then
    "$linux/bench_udp_receive" "$kind" "$count" "$work/port" "$work/result" &
  else
    wine "$windows" "$kind" "$count" "$(winepath -w "$work/port")" "$(winepath -w "$work/result")" >/dev/null 2>&1 &
  fi
  receiver=$!
  # A whole line: the port is written out.
  for _ in $(seq 600); do
    [ "$(wc -l 2>/dev/null <"$work/port" || echo 0)" -ge 1 ] && break
    sleep 0.1
  done
  "$linux/bench_udp_send" "$(cat "$work/port")" "$count" "$rate" 64 >"$work/sent"
  wait "$receiver" || true
  cat "$work/result" 2>/dev/null || echo "-"
}

declare -A got
for rate in 0 20000; do
  for build in linux wine; do
    for kind in component bare; do
      got[$build-$kind-$rate]=$(receive "$kind" "$build" "$rate")
    done
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
printf '%s datagrams of 64 bytes from a Linux sender on loopback     %12s %12s\n' "$count" "full speed" "20000/s"
for build in linux wine; do
  for kind in component bare; do
    case $build-$kind in
      linux-component) what="Linux build, UDP component (TNMUDP)" ;;
      linux-bare) what="Linux build, bare receive loop" ;;
      wine-component) what="Windows build under wine, UDP component" ;;
      wine-bare) what="Windows build under wine, bare receive loop" ;;
    esac
    printf '  %-58s %12s %12s\n' "$what" "${got[$build-$kind-0]}" "${got[$build-$kind-20000]}"
  done
  printf '  %-58s %12s %12s\n' "  ratio component/bare" "$(ratio "${got[$build-component-0]}" "${got[$build-bare-0]}")" \
    "$(ratio "${got[$build-component-20000]}" "${got[$build-bare-20000]}")"
done

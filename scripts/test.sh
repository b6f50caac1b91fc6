#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once as built for use, and once more
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt's own libraries are not built with the sanitizers; their one-time allocations are not ours.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

"$root/scripts/build.sh" build
ctest --test-dir "$root/build" --output-on-failure -j2

"$root/scripts/build.sh" build-sanitize -DVORNIC_SANITIZE=ON -DVORNIC_BENCH=OFF
ctest --test-dir "$root/build-sanitize" --output-on-failure -j2

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each one, starting from its seed corpus, for a number of seconds or of runs:
#   scripts/fuzz.sh [SECONDS]        each target for SECONDS (default 6)
#   scripts/fuzz.sh --runs N         each target for N executions
# A crash or a broken property stops with the input that caused it, written under build-fuzz/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

limit=(-max_total_time="${1:-6}")
if [ "${1:-}" = "--runs" ]; then
  limit=(-runs="$2")
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DVORNIC_FUZZ=ON -DVORNIC_TESTS=OFF \
  -DVORNIC_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-fuzz" -j"$(nproc)"

mkdir -p "$root/build-fuzz/artifacts"
for target in fuzz_line_framer fuzz_session_command fuzz_profile_file fuzz_placement fuzz_port_texts \
  fuzz_address_texts fuzz_console_text; do
  corpus="$root/build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target"
  "$root/build-fuzz/fuzz/$target" "${limit[@]}" -print_final_stats=1 \
    -artifact_prefix="$root/build-fuzz/artifacts/$target-" "$corpus" "$root/fuzz/corpus/$target" 2>&1 |
    grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|property failed|ERROR|SUMMARY' || true
  # The pipe hides the fuzzer's status; its artifacts do not.
  if ls "$root/build-fuzz/artifacts/$target-"* >/dev/null 2>&1; then
    echo "$target found a failing input: $(ls "$root/build-fuzz/artifacts/$target-"*)"
    exit 1
  fi
done
echo "fuzzing: no failures"

#!/usr/bin/env bash
# Installs what is missing, builds and starts Vornic.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build -DVORNIC_TESTS=OFF -DVORNIC_BENCH=OFF
exec "$root/build/vornic"

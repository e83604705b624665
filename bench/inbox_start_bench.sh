#!/usr/bin/env bash
# Runs fenro_bench_inbox_start against a private session bus and keyring (the
# test peers of scripts/peers), so that the bench's database key never lands
# in the user's own keyring. Arguments go to the bench.
#   FENRO_BENCH_PRESET=release bench/inbox_start_bench.sh [--messages=N] [--runs=N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/${FENRO_BENCH_PRESET:-dev}"
# shellcheck source=bench/private_keyring.sh
source "$root/bench/private_keyring.sh"
start_private_keyring
"$build/bench/fenro_bench_inbox_start" "$@"

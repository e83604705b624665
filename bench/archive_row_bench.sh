#!/usr/bin/env bash
# Times archiving one row of a 100,000-message inbox on the UI thread, with
# 50 to all 100,000 messages loaded, the list updated row by row against the
# full reset it used to make
# (bench/archive_row_bench.cpp). Builds the bench with the release preset
# (FENRO_BENCH_PRESET overrides it) and passes its arguments to the bench.
#   bench/archive_row_bench.sh [--benchmark_repetitions=5 ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${FENRO_BENCH_PRESET:-release}
cd "$root"
cmake --preset "$preset" >/dev/null
cmake --build "build/$preset" --target fenro_bench_archive_row
"build/$preset/bench/fenro_bench_archive_row" "$@"

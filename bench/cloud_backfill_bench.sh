#!/usr/bin/env bash
# Backfills a Gmail and a Microsoft 365 mailbox from the in-process service
# fakes with injected latency per request, fetching one message per request
# and then through the services' batch endpoints, and prints each run and
# the speed-up per service. Builds the bench first with the preset asked for.
#   bench/cloud_backfill_bench.sh [--messages=5000] [--latency-ms=50]
#   FENRO_BENCH_PRESET=dev bench/cloud_backfill_bench.sh --messages=300
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${FENRO_BENCH_PRESET:-release}
cd "$root"
if [ ! -f "build/$preset/build.ninja" ]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build "build/$preset" --target fenro_bench_cloud_backfill >/dev/null
bench="$root/build/$preset/bench/fenro_bench_cloud_backfill"
for service in gmail graph; do
  sequential=$("$bench" --service="$service" --fetch=sequential "$@")
  batched=$("$bench" --service="$service" --fetch=batched "$@")
  echo "$sequential"
  echo "$batched"
  seconds() { sed -E 's/.* seconds=([0-9.]+).*/\1/' <<<"$1"; }
  awk -v s="$(seconds "$sequential")" -v b="$(seconds "$batched")" -v name="$service" \
    'BEGIN { printf "service=%s speedup=%.1fx\n", name, s / b }'
done

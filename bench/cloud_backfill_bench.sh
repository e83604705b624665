#!/usr/bin/env bash
# Backfills a Gmail and a Microsoft 365 mailbox from the in-process service
# fakes with injected latency, fetching one message at a time and then with
# the provider's bounded concurrency. Arguments go to every run.
#   FENRO_BENCH_PRESET=release bench/cloud_backfill_bench.sh [--messages=5000] [--latency-ms=50]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/build/${FENRO_BENCH_PRESET:-dev}/bench/fenro_bench_cloud_backfill"
for service in gmail graph; do
  for fetch in sequential concurrent; do
    "$bench" --service="$service" --fetch="$fetch" "$@"
  done
done

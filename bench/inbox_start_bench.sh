#!/usr/bin/env bash
# Runs fenro_bench_inbox_start against a private session bus and keyring (the
# test peers of scripts/peers), so that the bench's database key never lands
# in the user's own keyring. Arguments go to the bench.
#   FENRO_BENCH_PRESET=release bench/inbox_start_bench.sh [--messages=N] [--runs=N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/${FENRO_BENCH_PRESET:-dev}"
state=$(mktemp -d)
touch "$state/env"

stop_peers() {
  "$root/scripts/peers/20-keyring.sh" stop "$state" || true
  "$root/scripts/peers/10-dbus-session.sh" stop "$state" || true
  rm -rf "$state"
}
trap stop_peers EXIT

load_env() {
  set -a
  # shellcheck disable=SC1091
  source "$state/env"
  set +a
}

"$root/scripts/peers/10-dbus-session.sh" start "$state"
load_env
"$root/scripts/peers/20-keyring.sh" start "$state"
load_env
"$build/bench/fenro_bench_inbox_start" "$@"

#!/usr/bin/env bash
# Search as whole processes, side by side: `notmuch search` against
# `fenro-cli search` on the same generated maildir (bench/seed_maildir.py),
# the same queries, newest 50 hits each. Reports the index build time and size
# of both, then per query class the median and p95 wall time of each and the
# ratio. The profile's database key lives in the private keyring of the test
# peers, never the user's own.
#
#   bench/compare_with_notmuch.sh BUILD_DIR [MESSAGES] [RUNS]
#
# BUILD_DIR holds fenro-cli and bench/fenro_bench_import_maildir (a release
# build is meant).
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
messages=${2:-100000}
runs=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=$build/cli/fenro-cli
import=$build/bench/fenro_bench_import_maildir
for tool in "$cli" "$import"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done

# This comparison's own dependency: notmuch, from the distribution.
if ! command -v notmuch >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y notmuch; else sudo apt-get install -y notmuch; fi
fi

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

maildir=$state/mail
/usr/bin/python3 "$here/seed_maildir.py" "$maildir" "$messages"

now() { date +%s%N; }
seconds() { echo "scale=2; ($2 - $1) / 1000000000" | bc; }
megabytes() { du -sk "$1" | awk '{printf "%.1f", $1 / 1024}'; }

export NOTMUCH_CONFIG=$state/notmuch-config
cat >"$NOTMUCH_CONFIG" <<CONF
[database]
path=$maildir
[user]
primary_email=bench@fenro.test
[new]
tags=inbox
[maildir]
synchronize_flags=false
CONF
start=$(now); notmuch new --quiet; notmuch_build=$(seconds "$start" "$(now)")
notmuch_size=$(megabytes "$maildir/.notmuch")

profile=$state/profile
start=$(now); "$import" "$profile" "$maildir" >/dev/null; fenro_build=$(seconds "$start" "$(now)")
fenro_size=$(megabytes "$profile")

printf '%-8s %14s %10s\n' tool index_build_s index_MB
printf '%-8s %14s %10s\n' notmuch "$notmuch_build" "$notmuch_size"
printf '%-8s %14s %10s\n' fenro "$fenro_build" "$fenro_size"
echo

# Wall times in milliseconds of RUNS runs of a command, sorted.
timings() {
  for _ in $(seq 1 "$runs"); do
    local start; start=$(now)
    "$@" >/dev/null
    echo $(( ($(now) - start) / 1000000 ))
  done | sort -n
}
at() { sed -n "$(( ($2 * (runs - 1)) / 100 + 1 ))p" <<<"$1"; }

# class | notmuch query | fenro query
queries=(
  "common word|budget|budget"
  "two words reversed|review budget|review budget"
  "phrase|\"status update 4711\"|\"status update 4711\""
  "from: + word|from:sender42@example.net budget|from:sender42@example.net budget"
  "date + word|date:2024-01-01.. invoice|after:2024-01-01 invoice"
  "-common + word|budget and not project|budget -project"
  "absent word|zzyzx|zzyzx"
)
printf '%-20s %11s %11s %11s %11s %7s\n' class notmuch_p50 notmuch_p95 fenro_p50 fenro_p95 ratio
for entry in "${queries[@]}"; do
  IFS='|' read -r class nq fq <<<"$entry"
  nm=$(timings notmuch search --output=summary --sort=newest-first --limit=50 "$nq")
  fe=$(timings "$cli" --data-dir "$profile" search --limit 50 "$fq")
  printf '%-20s %11s %11s %11s %11s %7s\n' "$class" "$(at "$nm" 50)" "$(at "$nm" 95)" "$(at "$fe" 50)" \
    "$(at "$fe" 95)" "$(echo "scale=2; $(at "$fe" 50) / $(at "$nm" 50)" | bc)"
done

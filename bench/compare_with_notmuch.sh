#!/usr/bin/env bash
# Search as whole processes, side by side: `notmuch search` against
# `fenro-cli search` on the same generated maildir (bench/seed_maildir.py),
# the same queries, newest 50 hits each. Reports the index build time and size
# of both, then per query class the median and p95 wall time of each and the
# ratio. The profile's database key lives in a private throw-away keyring,
# never the user's own.
#
#   bench/compare_with_notmuch.sh [BUILD_DIR] [MESSAGES] [RUNS]
#
# One command does it all: BUILD_DIR (build/release by default) is configured
# with the release preset when it is not there yet, fenro-cli and
# bench/fenro_bench_import_maildir are brought up to date in it, and notmuch
# is installed from the distribution's package when it is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build/release}
messages=${2:-100000}
runs=${3:-20}

if [ ! -f "$build/build.ninja" ]; then
  (cd "$root" && cmake --preset release -B "$build")
fi
cmake --build "$build" --target fenro-cli fenro_bench_import_maildir
build=$(cd "$build" && pwd)
cli=$build/cli/fenro-cli
import=$build/bench/fenro_bench_import_maildir

# This comparison's own dependency: notmuch, from the distribution.
if ! command -v notmuch >/dev/null; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get install -y notmuch || {
    "${as_root[@]}" apt-get update && "${as_root[@]}" apt-get install -y notmuch
  }
fi
command -v notmuch >/dev/null || { echo "notmuch could not be installed (Debian package notmuch)" >&2; exit 1; }

# shellcheck source=bench/private_keyring.sh
source "$here/private_keyring.sh"
start_private_keyring

maildir=$state/mail
/usr/bin/python3 "$here/seed_maildir.py" "$maildir" "$messages"

now() { date +%s%N; }
seconds() { awk -v from="$1" -v to="$2" 'BEGIN { printf "%.2f", (to - from) / 1e9 }'; }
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

# class | notmuch query | fenro query. The words' shares of the maildir are
# those of bench/seed_maildir.py.
queries=(
  "rare word|zqwxf|zqwxf"
  "medium word|budget|budget"
  "common word|project|project"
  "two words reversed|4711 update|4711 update"
  "phrase|\"status update 4711\"|\"status update 4711\""
  "from: + word|from:sender42@example.net budget|from:sender42@example.net budget"
  "to: + word|to:bench@fenro.test invoice|to:bench@fenro.test invoice"
  "date + word|date:2024-06-01.. invoice|after:2024-06-01 invoice"
  "-common + medium|budget and not project|budget -project"
  "absent word|zzyzx|zzyzx"
)
printf '%-20s %11s %11s %11s %11s %7s\n' class notmuch_p50 notmuch_p95 fenro_p50 fenro_p95 ratio
for entry in "${queries[@]}"; do
  IFS='|' read -r class nq fq <<<"$entry"
  nm=$(timings notmuch search --output=summary --sort=newest-first --limit=50 "$nq")
  fe=$(timings "$cli" --data-dir "$profile" search --limit 50 "$fq")
  printf '%-20s %11s %11s %11s %11s %7s\n' "$class" "$(at "$nm" 50)" "$(at "$nm" 95)" "$(at "$fe" 50)" \
    "$(at "$fe" 95)" "$(awk -v f="$(at "$fe" 50)" -v n="$(at "$nm" 50)" 'BEGIN { printf "%.2f", f / (n > 0 ? n : 1) }')"
done

#!/usr/bin/env bash
# The whole of a 5,000-message INBOX (MESSAGES) from the local Dovecot peer
# into the encrypted store, pass after pass as the application runs them,
# side by side with mbsync pulling the same INBOX into a maildir over the same
# TLS; then a pass of each with nothing new, and one with 50 new messages.
# Both trust only the peer's throw-away CA, with certificate checks on.
# Prints a table of wall times and peak resident memory.
#
#   bench/compare_with_mbsync.sh BUILD_DIR [MESSAGES] [ROUNDS]
#
# BUILD_DIR holds bench/fenro_bench_imap_sync (a release build is meant).
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
messages=${2:-5000}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bench=$build/bench/fenro_bench_imap_sync
[ -x "$bench" ] || { echo "missing $bench" >&2; exit 1; }
command -v mbsync >/dev/null || { echo "mbsync is missing (Debian package isync)" >&2; exit 1; }

state=$(mktemp -d)
chmod 755 "$state"
stop_peers() { bash "$root/scripts/peers/50-mail-servers.sh" stop "$state" || true; rm -rf "$state"; }
trap stop_peers EXIT
bash "$root/scripts/peers/50-mail-servers.sh" start "$state"
set -a
# shellcheck disable=SC1091
source "$state/env"
set +a
export FENRO_BENCH_IMAP_PASSWORD=$FENRO_TEST_MAIL_PASSWORD

owner=$(if [ "$(id -u)" -eq 0 ]; then echo dovecot; else id -un; fi)
now() { date +%s.%N; }
elapsed() { printf "%.3f" "$(echo "$2 - $1" | bc)"; }

# mbsync's configuration: the password comes from the environment through
# PassCmd, never from the file; the CA file is the peer's own.
mbsync_config() {
  local user=$1 dir=$2
  cat <<CONF
IMAPAccount bench
Host 127.0.0.1
Port $FENRO_TEST_IMAP_PORT
User $user
PassCmd "printenv FENRO_BENCH_IMAP_PASSWORD"
SSLType IMAPS
CertificateFile $state/mail/tls/ca.pem

IMAPStore bench-far
Account bench

MaildirStore bench-near
Path $dir/
Inbox $dir/INBOX

Channel bench
Far :bench-far:
Near :bench-near:
Patterns INBOX
Create Near
SyncState *
CONF
}

row() { printf '%-6s %-34s %9s %9s %13s %13s\n' "$@"; }
# Runs a command, leaving its output in `out`, its wall seconds in `wall` and
# its peak resident memory in MB in `rss`.
timed() {
  local start
  start=$(now)
  out=$(/usr/bin/time -f %M -o "$state/rss" "$@")
  wall=$(elapsed "$start" "$(now)")
  rss=$(awk '{ printf "%.1f", $1 / 1024 }' "$state/rss")
}
field() { sed -E "s/.*$1=([0-9.]+).*/\1/" <<<"$out"; }

row round pass fenro_s mbsync_s fenro_rss_MB mbsync_rss_MB
for round in $(seq 1 "$rounds"); do
  user=bench$round
  maildir=$state/mail/special/home/$user/Maildir
  /usr/bin/python3 "$here/seed_maildir.py" "$maildir" "$messages"
  chown -R "$owner" "$state/mail/special/home/$user"
  work=$state/round$round
  mkdir -p "$work/near"
  mbsync_config "$user" "$work/near" >"$work/mbsyncrc"
  # Dovecot indexes the delivered files on the first login; a pass pays that
  # once for both clients.
  "$bench" --db="$work/warm.db" --user="$user" >/dev/null

  timed mbsync -q -c "$work/mbsyncrc" bench; mbsync_wall=$wall; mbsync_rss=$rss
  timed "$bench" --db="$work/mail.db" --user="$user" --whole
  row "$round" "whole mailbox ($messages)" "$(field sync_s)" "$mbsync_wall" "$rss" "$mbsync_rss"
  row "" "  passes" "$(field passes)" "-" "" ""
  row "" "  newest 50 stored after" "$(field first_s)" "-" "" ""
  row "" "  index catch-up after it" "$(field catchup_s)" "-" "" ""
  stored=$(field messages)
  [ "$stored" = "$messages" ] || echo "warning: the passes stored $stored messages" >&2

  timed mbsync -q -c "$work/mbsyncrc" bench; mbsync_wall=$wall; mbsync_rss=$rss
  timed "$bench" --db="$work/mail.db" --user="$user"
  row "" "nothing new" "$(field sync_s)" "$mbsync_wall" "$rss" "$mbsync_rss"

  /usr/bin/python3 "$here/seed_maildir.py" "$maildir" 50 --first "$messages"
  chown -R "$owner" "$state/mail/special/home/$user"
  timed mbsync -q -c "$work/mbsyncrc" bench; mbsync_wall=$wall; mbsync_rss=$rss
  timed "$bench" --db="$work/mail.db" --user="$user"
  row "" "50 new" "$(field sync_s)" "$mbsync_wall" "$rss" "$mbsync_rss"
  stored=$(field messages)
  [ "$stored" = 50 ] || echo "warning: the incremental pass stored $stored messages" >&2
  mbsync_count=$(find "$work/near/INBOX" -type f -path '*/cur/*' -o -type f -path '*/new/*' | wc -l)
  [ "$mbsync_count" = $((messages + 50)) ] || echo "warning: mbsync holds $mbsync_count messages" >&2
done

#!/usr/bin/env bash
# Changes another client makes on the local Dovecot peer, pushed through IDLE
# into a mailbox already stored whole: how long until `fenro-cli watch` prints
# a new message, then how long until the store shows a new message, a message
# read and a message expunged. The profile's keys live in a private
# throw-away keyring, never the user's own.
#
#   bench/push_latency.sh BUILD_DIR [MESSAGES] [ROUNDS]
#
# BUILD_DIR holds cli/fenro-cli and bench/fenro_bench_push_latency (a release
# build is meant). MESSAGES (5,000 by default) are seeded into the mailbox
# first; each kind of change is timed ROUNDS (20) times.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
messages=${2:-5000}
rounds=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=$build/cli/fenro-cli
bench=$build/bench/fenro_bench_push_latency
for tool in "$cli" "$bench"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done

# shellcheck source=bench/private_keyring.sh
source "$here/private_keyring.sh"
start_private_keyring
stop_everything() {
  bash "$root/scripts/peers/50-mail-servers.sh" stop "$state" || true
  stop_private_keyring
}
trap stop_everything EXIT
chmod 755 "$state"
bash "$root/scripts/peers/50-mail-servers.sh" start "$state"
load_private_keyring_env

user=latency
owner=$(if [ "$(id -u)" -eq 0 ]; then echo dovecot; else id -un; fi)
/usr/bin/python3 "$here/seed_maildir.py" "$state/mail/special/home/$user/Maildir" "$messages"
chown -R "$owner" "$state/mail/special/home/$user"

profile=$state/profile
FENRO_IMAP_PASSWORD=$FENRO_TEST_MAIL_PASSWORD "$cli" --data-dir "$profile" connect-imap \
  --email "$user@fenro.test" --imap-host "$FENRO_TEST_MAIL_HOST" --imap-port "$FENRO_TEST_IMAP_PORT" \
  --username "$user" --smtp-port "$FENRO_TEST_SMTP_PORT"
# The whole mailbox first, so that the arrivals do not wait behind older mail.
while "$cli" --data-dir "$profile" sync --json | grep -q olderMail; do :; done

/usr/bin/python3 "$here/push_latency.py" "$cli" "$profile" "$user" "$rounds"
"$bench" --db="$state/push.db" --user="$user" --rounds="$rounds"

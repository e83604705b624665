#!/usr/bin/env bash
# New mail pushed through IDLE: how long from another client's APPEND on the
# local Dovecot peer until `fenro-cli watch` prints the message, for a mailbox
# already stored whole. The profile's keys live in a private throw-away
# keyring, never the user's own.
#
#   bench/push_latency.sh BUILD_DIR [MESSAGES] [ARRIVALS]
#
# BUILD_DIR holds cli/fenro-cli (a release build is meant). MESSAGES (5,000 by
# default) are seeded into the mailbox first; ARRIVALS (20) are timed.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
messages=${2:-5000}
arrivals=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=$build/cli/fenro-cli
[ -x "$cli" ] || { echo "missing $cli" >&2; exit 1; }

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

/usr/bin/python3 "$here/push_latency.py" "$cli" "$profile" "$user" "$arrivals"

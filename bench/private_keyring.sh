# Sourced by the bench scripts. Starts a private D-Bus session bus and a
# throw-away keyring (the test peers of scripts/peers) in a fresh state
# folder, exports what they write to its env file, and stops them and removes
# the folder when the script exits, so that a bench's database key never
# lands in the user's own keyring. Leaves the folder's path in `state`.

private_keyring_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

stop_private_keyring() {
  "$private_keyring_root/scripts/peers/20-keyring.sh" stop "$state" || true
  "$private_keyring_root/scripts/peers/10-dbus-session.sh" stop "$state" || true
  rm -rf "$state"
}

load_private_keyring_env() {
  set -a
  # shellcheck disable=SC1091
  source "$state/env"
  set +a
}

start_private_keyring() {
  state=$(mktemp -d)
  touch "$state/env"
  trap stop_private_keyring EXIT
  "$private_keyring_root/scripts/peers/10-dbus-session.sh" start "$state"
  load_private_keyring_env
  "$private_keyring_root/scripts/peers/20-keyring.sh" start "$state"
  load_private_keyring_env
}

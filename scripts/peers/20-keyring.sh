#!/usr/bin/env bash
# A throw-away gnome-keyring (Secret Service only) on the private session bus
# started by 10-dbus-session.sh. Its keyrings and control socket live in the
# state folder, so the user's own keyrings are never touched.
set -euo pipefail
action=$1 state=$2

secret_service_is_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true
}

case "$action" in
  start)
    : "${DBUS_SESSION_BUS_ADDRESS:?the private session bus must be started first}"
    mkdir -p -m 700 "$state/keyring-run" "$state/keyring-data"
    # The unlock password is a fixed throw-away value for this test keyring only.
    printf pw | XDG_RUNTIME_DIR="$state/keyring-run" XDG_DATA_HOME="$state/keyring-data" \
      gnome-keyring-daemon --foreground --unlock --components=secrets >"$state/keyring.log" 2>&1 &
    echo $! >"$state/keyring.pid"
    for _ in $(seq 100); do
      secret_service_is_up && break
      sleep 0.1
    done
    secret_service_is_up || { echo "keyring: the Secret Service did not come up" >&2; cat "$state/keyring.log" >&2; exit 1; }
    echo "FENRO_TEST_KEYRING=1" >>"$state/env"
    ;;
  stop)
    [ -f "$state/keyring.pid" ] && kill "$(cat "$state/keyring.pid")" 2>/dev/null || true
    ;;
esac

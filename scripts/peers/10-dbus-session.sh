#!/usr/bin/env bash
# A private D-Bus session bus for the tests (the keyring and the notification
# service attach to it). Never the user's own bus.
set -euo pipefail
action=$1 state=$2

case "$action" in
  start)
    address=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=3 3>"$state/dbus.pid")
    echo "DBUS_SESSION_BUS_ADDRESS=$address" >>"$state/env"
    ;;
  stop)
    [ -f "$state/dbus.pid" ] && kill "$(cat "$state/dbus.pid")" 2>/dev/null || true
    ;;
esac

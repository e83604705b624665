#!/usr/bin/env bash
# A stand-in desktop notification service (python3-dbusmock's notification
# daemon template) on the private session bus. Every call it receives is
# written to a log that the notification tests read.
set -euo pipefail
action=$1 state=$2
log="$state/notifications.log"

case "$action" in
  start)
    : >"$log"
    # It shows actions, as the desktops' notification servers do.
    /usr/bin/python3 -m dbusmock --template notification_daemon -p '{"capabilities": "body actions"}' -l "$log" \
      >"$state/dbusmock.out" 2>&1 &
    echo $! >"$state/dbusmock.pid"
    for _ in $(seq 1 100); do
      if dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/freedesktop/Notifications \
        org.freedesktop.Notifications.GetServerInformation >/dev/null 2>&1; then
        echo "FENRO_TEST_NOTIFICATIONS_LOG=$log" >>"$state/env"
        exit 0
      fi
      sleep 0.1
    done
    echo "notifications: the mock service did not come up" >&2
    cat "$state/dbusmock.out" >&2
    exit 1
    ;;
  stop)
    [ -f "$state/dbusmock.pid" ] && kill "$(cat "$state/dbusmock.pid")" 2>/dev/null || true
    ;;
esac

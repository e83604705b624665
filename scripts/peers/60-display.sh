#!/usr/bin/env bash
# A private X display (Xvfb) with a small window manager (Openbox) for the UI
# tests that drive real host services: the file dialog, the launcher, the
# accessibility bus. Every other UI test keeps drawing offscreen.
#
# The display number is the first free one Xvfb finds; only clients holding
# the cookie in FENRO_TEST_XAUTHORITY may connect, and it listens on no TCP
# port. Tests set DISPLAY and XAUTHORITY from FENRO_TEST_DISPLAY and
# FENRO_TEST_XAUTHORITY for the processes they start.
set -euo pipefail
action=$1 state=$2
auth="$state/display.xauth"

wait_for() {
  local what=$1 file=$2
  for _ in $(seq 1 100); do
    [ -s "$file" ] && return 0
    sleep 0.1
  done
  echo "60-display: $what did not start" >&2
  cat "$state/xvfb.log" "$state/openbox.log" >&2 2>/dev/null || true
  exit 1
}

case "$action" in
  start)
    # The server reads the cookie at start whichever display the entry names
    # (-noreset: it never reads the file again); clients look theirs up by
    # display number, so the file is rewritten once Xvfb has one.
    cookie=$(openssl rand -hex 16)
    : >"$auth"
    xauth -q -f "$auth" add :0 . "$cookie"
    # Xvfb writes the display number it took to the file once it accepts clients.
    exec {display_fd}>"$state/display.number"
    Xvfb -displayfd "$display_fd" -auth "$auth" -nolisten tcp -noreset -screen 0 1600x1000x24 \
      >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    exec {display_fd}>&-
    wait_for Xvfb "$state/display.number"
    display=":$(tr -d '[:space:]' <"$state/display.number")"
    : >"$auth"
    xauth -q -f "$auth" add "$display" . "$cookie"
    DISPLAY=$display XAUTHORITY=$auth openbox --sm-disable \
      --startup "touch $state/openbox.ready-flag" >"$state/openbox.log" 2>&1 &
    echo $! >"$state/openbox.pid"
    for _ in $(seq 1 100); do
      [ -e "$state/openbox.ready-flag" ] && break
      sleep 0.1
    done
    if [ ! -e "$state/openbox.ready-flag" ]; then
      echo "60-display: openbox did not start" >&2
      cat "$state/openbox.log" >&2
      exit 1
    fi
    {
      echo "FENRO_TEST_DISPLAY=$display"
      echo "FENRO_TEST_XAUTHORITY=$auth"
    } >>"$state/env"
    ;;
  stop)
    for pid_file in "$state/openbox.pid" "$state/xvfb.pid"; do
      [ -f "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null || true
    done
    ;;
esac

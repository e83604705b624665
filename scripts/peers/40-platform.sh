#!/usr/bin/env bash
# The stand-in platform server (fenro-platform) with a throw-away database, on
# free ports of 127.0.0.1. Tests add their own users with `add-user`.
set -euo pipefail
action=$1 state=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
binary="$root/build/dev/platform/fenro-platform"

case "$action" in
  start)
    "$binary" serve --db "$state/platform.db" --platform-port 0 --ai-port 0 \
      --ready-file "$state/platform.ready" >"$state/platform.log" 2>&1 &
    echo $! >"$state/platform.pid"
    for _ in $(seq 100); do
      [ -f "$state/platform.ready" ] && break
      sleep 0.1
    done
    if [ ! -f "$state/platform.ready" ]; then
      echo "40-platform: fenro-platform did not start" >&2
      cat "$state/platform.log" >&2
      exit 1
    fi
    # shellcheck disable=SC1091
    source "$state/platform.ready"
    {
      echo "FENRO_TEST_PLATFORM_URL=http://127.0.0.1:$PLATFORM_PORT"
      echo "FENRO_TEST_AI_URL=http://127.0.0.1:$AI_PORT"
      echo "FENRO_TEST_PLATFORM_DB=$state/platform.db"
      echo "FENRO_TEST_PLATFORM_BIN=$binary"
    } >>"$state/env"
    ;;
  stop)
    [ -f "$state/platform.pid" ] && kill "$(cat "$state/platform.pid")" 2>/dev/null || true
    # Requests the server failed on (answered 500) are worth seeing.
    grep ' failed' "$state/platform.log" >&2 2>/dev/null || true
    ;;
esac

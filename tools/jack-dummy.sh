#!/bin/sh
# Starts or stops a JACK server on the dummy driver (no sound card needed), for the
# tests that play through the JACK MIDI back end. It runs with real-time scheduling
# where the machine allows it (as root, or with real-time rights): without it, on a
# loaded machine, the server's cycles fall behind the clock and its clients' process
# threads with them, so that messages come hundreds of milliseconds late. Clients get
# two seconds to answer before the server gives up on them.
#   tools/jack-dummy.sh start   starts it unless a server already answers
#   tools/jack-dummy.sh stop    stops the one this script started
set -e
PIDFILE="${TMPDIR:-/tmp}/quelmor-jack-dummy.pid"
LOG="${TMPDIR:-/tmp}/quelmor-jack-dummy.log"

case "$1" in
  start)
    if ! command -v jackd >/dev/null 2>&1; then
      echo "jack-dummy: jackd is not installed; the JACK tests will skip" >&2
      exit 0
    fi
    if [ "$(jack_wait -c 2>/dev/null)" = "running" ]; then
      echo "jack-dummy: a JACK server is already running"
      exit 0
    fi
    if chrt -f 1 true 2>/dev/null; then rt="-R -P 70"; else rt="--no-realtime"; fi
    # shellcheck disable=SC2086
    jackd $rt -t 2000 -d dummy -r 48000 -p 256 >"$LOG" 2>&1 &
    echo $! >"$PIDFILE"
    if jack_wait -w -t 10 >/dev/null 2>&1; then
      echo "jack-dummy: started (pid $(cat "$PIDFILE"))"
    else
      echo "jack-dummy: the server did not start; see $LOG" >&2
      kill "$(cat "$PIDFILE")" 2>/dev/null || true
      rm -f "$PIDFILE"
      exit 1
    fi
    ;;
  stop)
    [ -f "$PIDFILE" ] || exit 0
    pid=$(cat "$PIDFILE")
    kill "$pid" 2>/dev/null || true
    # Wait for it to go, so that the next start finds no stale server.
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.5
    done
    rm -f "$PIDFILE"
    echo "jack-dummy: stopped"
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac

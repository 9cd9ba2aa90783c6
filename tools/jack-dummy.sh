#!/bin/sh
# Starts or stops a JACK server on the dummy driver (no sound card needed), for the
# tests that play through the JACK MIDI back end. It runs with real-time scheduling
# where the machine allows it (as root, or with real-time rights): without it, on a
# loaded machine, the server's cycles fall behind the clock and its clients' process
# threads with them, so that messages come hundreds of milliseconds late. Clients get
# two seconds to answer before the server gives up on them.
#   tools/jack-dummy.sh start   starts it unless a server already answers
#   tools/jack-dummy.sh stop    stops the one this script started
# The server's process id is kept in the user's runtime folder, in a file named after
# this checkout: another user's or another checkout's stop never finds it, and a stop
# kills only a jackd that this checkout's start left there.
set -e
RUNTIME="${XDG_RUNTIME_DIR:-}"
if [ -z "$RUNTIME" ] || [ ! -d "$RUNTIME" ] || [ ! -O "$RUNTIME" ]; then
  RUNTIME="${TMPDIR:-/tmp}/quelmor-runtime-$(id -u)"
  mkdir -p -m 700 "$RUNTIME"
  if [ ! -O "$RUNTIME" ] || [ -L "$RUNTIME" ]; then
    echo "jack-dummy: $RUNTIME belongs to another user" >&2
    exit 1
  fi
fi
CHECKOUT=$(cd "$(dirname "$0")/.." && pwd -P)
KEY=$(printf '%s' "$CHECKOUT" | cksum | cut -d' ' -f1)
PIDFILE="$RUNTIME/quelmor-jack-dummy-$KEY.pid"
LOG="$RUNTIME/quelmor-jack-dummy-$KEY.log"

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
    # A process id may have been taken again since: only a jackd is stopped.
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != "jackd" ]; then
      rm -f "$PIDFILE"
      echo "jack-dummy: the server it started is gone"
      exit 0
    fi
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

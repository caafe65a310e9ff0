#!/usr/bin/env bash
# Starts the real client and ends it the way a window close does (SDL turns SIGTERM into the same
# quit event) once its window is up, while the background threads are still waiting: it must end
# at once with code 0. Needs a display; skipped (77) without one.
set -u
binary="$1"
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: skipped"
  exit 77
fi
store="$(mktemp -d)"
trap 'rm -rf "$store"' EXIT
TIDEWELL_STORE_PATH="$store/store.sqlite3" "$binary" &
pid=$!
# Wait for the window (at most 10 s); the background threads are then still asleep.
for _ in $(seq 1 200); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Tidewell Dudu"' && break
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the client ended on its own with code $?"
    exit 1
  fi
  sleep 0.05
done
kill -TERM "$pid"
for _ in $(seq 1 20); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    code=$?
    echo "ended with code $code"
    [ "$code" -eq 0 ]
    exit
  fi
  sleep 0.05
done
echo "still running 1 s after the quit request"
kill -KILL "$pid"
exit 1

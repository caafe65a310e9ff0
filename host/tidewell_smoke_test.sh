#!/usr/bin/env bash
# Starts the real client and ends it the way a window close does (SDL turns SIGTERM into the same
# quit event) once its window is on screen, while the background threads are still waiting: it
# must end at once with code 0. A window that never shows is a failure. Needs a display and
# xwininfo (x11-utils); skipped (77) without a display.
set -u
binary="$1"
title="Tidewell Dudu"
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: skipped"
  exit 77
fi
store="$(mktemp -d)"
trap 'rm -rf "$store"' EXIT
TIDEWELL_STORE_PATH="$store/store.sqlite3" "$binary" &
pid=$!
# Wait for the window to be mapped (at most 30 s by the clock: a debug build on a busy machine is
# slow to start, and so is each look at the display); the background threads are then still asleep.
shown=""
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ]; do
  if xwininfo -name "$title" 2>/dev/null | grep -q "Map State: IsViewable"; then
    shown=yes
    break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "the client ended on its own with code $? before its window showed"
    exit 1
  fi
  sleep 0.05
done
if [ -z "$shown" ]; then
  echo "no window titled \"$title\" was shown within 30 s"
  xwininfo -root -tree 2>&1 | head -20
  kill -KILL "$pid"
  exit 1
fi
echo "window shown: $(xwininfo -name "$title" | grep -E 'Width|Height' | tr -s ' \n' ' ')"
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

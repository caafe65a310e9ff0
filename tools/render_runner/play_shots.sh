#!/usr/bin/env bash
# Plays the real client on a virtual display and keeps screenshots: two clients side by side in
# one city (the first starts the embedded city server, the second joins it), driven with synthetic
# keys through xdotool. Each step is a function the caller runs in order; see the end of the file.
# usage: play_shots.sh <tidewell> [out-dir] [step...]
set -euo pipefail
client="$1"
out="${2:-/tmp/i18shots}"
shift 2 || true
mkdir -p "$out"
display="${PLAY_DISPLAY:-:93}"
export DISPLAY="$display"
title="Tidewell Dudu"

start_display() {
  if ! xdpyinfo >/dev/null 2>&1; then
    Xvfb "$display" -screen 0 2600x780x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
    echo $! >"$out/xvfb.pid"
    for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  fi
}

# start_client NAME: a client with a store and data folder of its own, logging to NAME.log.
start_client() {
  local name=$1 home="$out/$1-home"
  mkdir -p "$home"
  XDG_DATA_HOME="$home" HOME="$home" TIDEWELL_STORE_PATH="$home/store.sqlite3" \
    "$client" >"$out/$name.log" 2>&1 &
  echo $! >"$out/$name.pid"
}

# The newest window titled like the game's that is viewable.
window_of() {
  local pid
  pid=$(cat "$out/$1.pid")
  xdotool search --sync --onlyvisible --pid "$pid" --name "$title" | tail -1
}

# play NAME X: presses JOGAR on the launcher and moves the game window to x = X.
play() {
  local w
  w=$(window_of "$1")
  sleep 2
  xdotool mousemove --window "$w" 420 322 sleep 0.3 mousemove --window "$w" 421 323 sleep 0.3 \
    mousedown 1 sleep 0.2 mouseup 1
  sleep 4
  w=$(window_of "$1")
  xdotool windowmove "$w" "$2" 0
}

# key NAME KEY [seconds held]
key() {
  local w
  w=$(window_of "$1")
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus --sync "$w"
  if [ -n "${3:-}" ]; then
    xdotool keydown --window "$w" "$2" sleep "$3" keyup --window "$w" "$2"
  else
    xdotool keydown --window "$w" "$2" sleep 0.15 keyup --window "$w" "$2"
  fi
}

# say NAME TEXT: opens the chat, types the text, sends it.
say() {
  local w
  w=$(window_of "$1")
  key "$1" t
  sleep 0.6
  xdotool type --window "$w" --delay 60 "$2"
  sleep 0.3
  key "$1" Return
}

shot() {
  import -window root "$out/$1.png"
  echo "shot $out/$1.png"
}

stop_all() {
  for f in "$out"/*.pid; do
    [ -e "$f" ] || continue
    kill "$(cat "$f")" 2>/dev/null || true
    rm -f "$f"
  done
}

for step in "$@"; do eval "$step"; done

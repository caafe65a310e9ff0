#!/usr/bin/env bash
# Plays the real client on a virtual display and keeps screenshots: two clients side by side in
# one city (the first starts the embedded city server, the second joins it), driven with synthetic
# keys through xdotool (real key events: the keyboard goes to the window under the pointer). Each
# step is a shell command run in order, usually one of the functions below; the clients keep
# running between calls, so a session can be played a few steps at a time.
# usage: play_shots.sh <tidewell> [out-dir] [step...]
#   play_shots.sh build/debug/host/tidewell /tmp/shots start_display 'start_client a' 'play a 0' \
#     'sleep 20' 'start_client b' 'play b 1300' 'sleep 20' 'shot on_foot' 'say a /guincho' \
#     'sleep 3' 'shot tow_truck' 'focus $(window_of a)' 'xdotool keydown w' 'sleep 2' \
#     'shot driving' 'xdotool keyup w' stop_all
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

# The client's window: the one play() kept, else the newest viewable one titled like the game's
# (the windows carry no process id to tell them apart).
window_of() {
  if [ -s "$out/$1.win" ]; then
    cat "$out/$1.win"
  else
    xdotool search --sync --onlyvisible --name "$title" | tail -1
  fi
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
  echo "$w" >"$out/$1.win"
}

# There is no window manager: the keyboard goes to the window under the pointer.
focus() {
  xdotool mousemove --window "$1" 640 150
  xdotool windowfocus "$1" 2>/dev/null || true
  sleep 0.2
}

# key NAME KEY [seconds held]
key() {
  local w
  w=$(window_of "$1")
  focus "$w"
  # Real key events (XTEST) to the focused window: the game ignores sent ones.
  xdotool keydown "$2" sleep "${3:-0.15}" keyup "$2"
}

# say NAME TEXT: opens the chat, types the text, sends it.
say() {
  local w
  w=$(window_of "$1")
  key "$1" t
  sleep 0.6
  focus "$w"
  xdotool type --delay 80 "$2"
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

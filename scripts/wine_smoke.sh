#!/usr/bin/env bash
# Runs the Windows programs of a cross build under Wine on the current X display:
#   - tidewell-server.exe answers /api/status and a Linux bot joins it and plays for a few seconds;
#   - the kept sign-in is sealed by the system's data protection, read back and cleared;
#   - the Discord presence speaks to a pipe server over \\.\pipe\discord-ipc-0, Steam is absent
#     without its library and connects through a stand-in loaded with LoadLibrary, the performance
#     requests report what the system granted, and the media window walk enumerates the desktop's
#     windows;
#   - tidewell.exe opens its 840 x 520 launcher, JOGAR turns it into the game window (the client
#     starts its own city server), the frame loop draws the city, and Alt+F4 ends it with code 0.
# Keeps screenshots of the launcher and the game and the programs' logs in the output folder.
# usage: wine_smoke.sh <windows build dir> <linux build dir> [out dir]
# Needs a display (run it under xvfb-run), wine64, xdotool, xwininfo and ImageMagick's import.
set -euo pipefail
win_build=$(realpath "$1")
linux_build=$(realpath "$2")
out=${3:-$win_build/wine-smoke}
mkdir -p "$out"
out=$(realpath "$out")
server_exe=$win_build/server/tidewell-server.exe
client_exe=$win_build/host/tidewell.exe
bots=$linux_build/tools/bots/tidewell-bots
title="Tidewell Dudu"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=${TW_WINE_PREFIX:-$HOME/.cache/tidewell/wine}
export WINEDEBUG=-all
# No Mono or Gecko installer prompts: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d /tmp/tw-wine.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "wine smoke: FAILED: $*"
  for f in "$out"/*.log; do
    echo "--- $f (last lines)"
    tail -20 "$f"
  done
  exit 1
}

start=$SECONDS
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >"$out/wineboot.log" 2>&1
  echo "wine smoke: new Wine prefix in $((SECONDS - start)) s"
fi
winpath() { echo "Z:${1//\//\\}"; }

# The server, on a free port, with a data folder of its own.
port=$(shuf -i 20000-45000 -n 1)
mkdir -p "$work/server"
"$wine" "$server_exe" --port "$port" --bind 127.0.0.1 --data-dir "$(winpath "$work/server")" \
  --no-console >"$out/server.log" 2>&1 &
pids+=($!)
status=""
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  status=$(curl -sf "http://127.0.0.1:$port/api/status" || true)
  [ -n "$status" ] && break
  sleep 0.2
done
[ -n "$status" ] || fail "tidewell-server.exe did not answer /api/status within 60 s"
echo "wine smoke: /api/status $status"
swarm=$("$bots" --url "ws://127.0.0.1:$port" --bots 2 --seconds 4 --join-spread 0.5) ||
  fail "the Linux bots could not play on the Windows server: $swarm"
echo "wine smoke: bots $swarm"
echo "$swarm" | grep -q '"received":[1-9]' || fail "the bots received nothing from the server"
kill "${pids[0]}" 2>/dev/null || true

# The kept sign-in: sealed with the system's data protection, read back, cleared.
mkdir -p "$work/secret"
check=$("$wine" "$win_build/game/net/client/secret_store_check.exe" "$(winpath "$work/secret")\\" 2>&1 |
  tr -d '\r') || fail "the kept sign-in check failed: $check"
[ "$check" = "ok" ] || fail "the kept sign-in check said: $check"
echo "wine smoke: kept sign-in sealed and read back"

# The Discord named pipe (served by the check itself), the Steam library loader and the media
# window walk.
check=$("$wine" "$win_build/host/host_services_check.exe" 2>&1 | tr -d '\r') ||
  fail "the Discord, Steam and media check failed: $check"
echo "$check" | sed 's/^/wine smoke: /'
[ "$(echo "$check" | tail -1)" = "ok" ] || fail "the Discord, Steam and media check said: $check"
echo "$check" | grep -q '^performance: {"high_priority_enabled":' ||
  fail "the performance settings were not reported: $check"

# The client: launcher, JOGAR, the game, Alt+F4.
# Its own store, a port of its own for the city server it starts, and no city left over from an
# earlier run in the prefix's application data.
home=$work/client
mkdir -p "$home"
rm -rf "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/TidewellCity"
local_port=$(shuf -i 45001-60000 -n 1)
TIDEWELL_STORE_PATH="$(winpath "$home/store.sqlite3")" TIDEWELL_LOCAL_HOST="127.0.0.1:$local_port" \
  "$wine" "$client_exe" >"$out/client.log" 2>&1 &
client=$!
pids+=("$client")
window_size() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
find_window() { { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true; } | tail -1; }
win=""
deadline=$((SECONDS + 90))
while [ "$SECONDS" -lt "$deadline" ] && [ -z "$win" ]; do
  kill -0 "$client" 2>/dev/null || fail "tidewell.exe ended before its window showed"
  win=$(find_window)
  sleep 0.2
done
[ -n "$win" ] || fail "no window titled \"$title\" within 90 s"
sleep 3
size=$(window_size "$win")
import -window "$win" "$out/launcher.png"
echo "wine smoke: launcher window $size"
[ "$size" = "840x520" ] || fail "the launcher window is $size, not 840x520"
# The media window walk again, now that a window of ours is on the desktop.
check=$("$wine" "$win_build/host/host_services_check.exe" media 2>&1 | tr -d '\r') ||
  fail "the media check failed: $check"
echo "$check" | sed 's/^/wine smoke: /'
echo "$check" | grep -q "^media: .*$title" || fail "the window walk did not see \"$title\": $check"

xdotool mousemove --window "$win" 420 322 sleep 0.3 mousemove --window "$win" 421 323 sleep 0.3 \
  mousedown 1 sleep 0.2 mouseup 1
game=""
deadline=$((SECONDS + 90))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$client" 2>/dev/null || fail "tidewell.exe ended after JOGAR"
  w=$(find_window)
  if [ -n "$w" ] && [ "$(window_size "$w")" != "840x520" ]; then
    game=$w
    break
  fi
  sleep 0.5
done
[ -n "$game" ] || fail "JOGAR did not open the game window within 90 s"
# Let the city arrive from the client's own server and a few frames draw.
sleep 20
import -window "$game" "$out/game.png"
echo "wine smoke: game window $(window_size "$game")"
# The desktop set-up ran (priorities, the 1 ms timer, the awake display) and the client started
# its own city server.
grep -q "\[DesktopPerf\] Modo Alto Desempenho Ativo" "$out/client.log" ||
  fail "the client never reported its performance settings"
grep -q "Servidor local da cidade em ws://127.0.0.1:$local_port" "$out/client.log" ||
  fail "the client did not start its local city server"

xdotool mousemove --window "$game" 200 200 sleep 0.2 key --clearmodifiers alt+F4
deadline=$((SECONDS + 20))
while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$client" 2>/dev/null; do sleep 0.2; done
if kill -0 "$client" 2>/dev/null; then fail "tidewell.exe still runs 20 s after Alt+F4"; fi
code=0
wait "$client" || code=$?
[ "$code" -eq 0 ] || fail "tidewell.exe ended with code $code"
echo "wine smoke: passed in $((SECONDS - start)) s (screenshots: $out/launcher.png, $out/game.png)"

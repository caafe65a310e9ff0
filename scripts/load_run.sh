#!/usr/bin/env bash
# A load run of the city server: the release server pinned to core 0, the bots pinned to core 1.
# Prints the bots' JSON line, then the server's processor time (% of one core, user and system)
# and memory, and the bots' processor time: when the bots' core is full, the latencies measure
# the bots as much as the server.
#   bash scripts/load_run.sh [bots] [seconds] [extra tidewell-bots flags...]
# TW_SERVER_FLAGS adds flags to the server's command line (e.g. "--write-interval-ms 10").
# Build first: cmake --preset release && cmake --build --preset release --target tidewell-server tidewell-bots
set -euo pipefail
cd "$(dirname "$0")/.."
bots=${1:-500}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : $# ))
port=${TW_LOAD_PORT:-3917}
server=build/release/server/tidewell-server
swarm=build/release/tools/bots/tidewell-bots
data=$(mktemp -d /tmp/tw-load.XXXXXX)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT

taskset -c 0 "$server" --port "$port" --data-dir "$data" --no-console ${TW_SERVER_FLAGS:-} >"$data/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$port/api/status" >/dev/null && break
  sleep 0.1
done
ticks() { awk '{print $14, $15}' "/proc/$pid/stat"; }
# Processor ticks of this shell's finished children (the bots, once they are done).
childTicks() { awk '{print $16 + $17}' /proc/$$/stat; }
hz=$(getconf CLK_TCK)
read -r u0 k0 < <(ticks)
c0=$(childTicks)
s0=$(date +%s.%N)
taskset -c 1 "$swarm" --url "ws://127.0.0.1:$port" --bots "$bots" --seconds "$seconds" "$@" || true
read -r u1 k1 < <(ticks)
c1=$(childTicks)
s1=$(date +%s.%N)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
awk -v u="$((u1 - u0))" -v k="$((k1 - k0))" -v c="$((c1 - c0))" -v hz="$hz" -v s0="$s0" \
  -v s1="$s1" -v rss="$rss" -v hwm="$hwm" 'BEGIN {
    d = hz * (s1 - s0)
    printf "server: %.1f %% of one core (user %.1f %%, system %.1f %%), RSS %.1f MiB (peak %.1f MiB)\n",
      100 * (u + k) / d, 100 * u / d, 100 * k / d, rss / 1024, hwm / 1024
    printf "bots: %.1f %% of one core\n", 100 * c / d
  }'
grep -c "Cliente lento" "$data/server.log" | sed 's/^/slow clients dropped: /' || true

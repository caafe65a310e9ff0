#!/usr/bin/env bash
# Our full map load against Node's bare JSON.parse of the same document.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target map_load_bench
doc=$(mktemp --suffix=.json)
trap 'rm -f "$doc"' EXIT
build/bench/bench/map_load_bench --write-map "$doc"
node bench/node_json_parse.js "$doc"
build/bench/bench/map_load_bench --benchmark_filter=MapLoad
# The same on the shipped city, as the build generates it.
city=build/bench/generated_assets/data/world_map.json
cmake --build --preset bench --target tw_world_map
node bench/node_json_parse.js "$city"
build/bench/bench/map_load_bench --map "$city" --benchmark_filter=MapLoad

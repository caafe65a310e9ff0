#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a while.
#   scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTW_BUILD_FUZZ=ON -DTW_BUILD_TESTS=OFF -DTW_BUILD_CLIENT=OFF \
  -DTW_SANITIZE=ON >/dev/null
cmake --build build/fuzz --target world_map_fuzz
mkdir -p build/fuzz/corpus/world_map
printf '{"width":4,"height":4,"tiles":[1,2,3],"entities":[{"id":1,"type":"road-straight"}]}' \
  >build/fuzz/corpus/world_map/seed.json
build/fuzz/game/world/world_map_fuzz -max_total_time="$seconds" -rss_limit_mb=2048 \
  -max_len=65536 build/fuzz/corpus/world_map

#!/usr/bin/env bash
# Builds everything (debug) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
bash scripts/check_windows_sources.sh
# The play build (optimised) must compile too: -O3 finds warnings the debug build does not.
cmake --preset release >/dev/null
cmake --build --preset release
# Screen tests open real windows: give them a virtual display when there is none.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset debug -j2
fi
ctest --preset debug -j2

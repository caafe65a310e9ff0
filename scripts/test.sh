#!/usr/bin/env bash
# Builds everything (debug), the play build and the headless configuration, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The headless configuration compiles most sources with the debug build's very command lines; with
# the build folder left out of ccache's key it reuses those objects instead of compiling again.
export CCACHE_NOHASHDIR=true
cmake --preset debug >/dev/null
cmake --build --preset debug
bash scripts/check_windows_sources.sh
# The play build (optimised) must compile too: -O3 finds warnings the debug build does not.
cmake --preset release >/dev/null
cmake --build --preset release
# The headless libraries, their tests and the tools without the desktop client: a client header
# in a headless library fails here.
cmake --preset headless >/dev/null
cmake --build --preset headless
ctest --preset headless -j2
# Screen tests open real windows: give them a virtual display when there is none.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset debug -j2
fi
ctest --preset debug -j2

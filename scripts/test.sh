#!/usr/bin/env bash
# Builds everything (debug), the play build, the headless configuration and the Windows programs
# (cross-built, then run under Wine), and runs every test. Prints each step's time.
set -euo pipefail
cd "$(dirname "$0")/.."
step() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "test.sh: $name took $((SECONDS - start)) s" >&2
}
# Screen tests open real windows: give them a virtual display when there is none.
with_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  else
    "$@"
  fi
}
step setup bash scripts/setup.sh
# The headless configuration compiles most sources with the debug build's very command lines; with
# the build folder left out of ccache's key it reuses those objects instead of compiling again.
export CCACHE_NOHASHDIR=true
cmake --preset debug >/dev/null
step "debug build" cmake --build --preset debug
bash scripts/check_windows_sources.sh
# The play build (optimised) must compile too: -O3 finds warnings the debug build does not.
cmake --preset release >/dev/null
step "release build" cmake --build --preset release
# The headless libraries, their tests and the tools without the desktop client: a client header
# in a headless library fails here.
cmake --preset headless >/dev/null
step "headless build" cmake --build --preset headless
step "headless tests" ctest --preset headless -j2
# Windows: the libraries are cross-built once into a cache outside the checkout; the programs use
# the debug build's packer, emoji baker and city generator.
TW_WINDOWS_DEPS=$(step "windows libraries" bash scripts/windows-deps.sh)
export TW_WINDOWS_DEPS
cmake --preset windows-cross >/dev/null
step "windows build" cmake --build --preset windows-cross
step "wine smoke test" with_display bash scripts/wine_smoke.sh build/windows-cross build/debug
step "debug tests" with_display ctest --preset debug -j2

#!/usr/bin/env bash
# Runs the start path in N fresh processes and reports each field's median and spread (min–max).
#
#   bench/startup_run.sh [runs=7] [probe=build/bench/bench/startup_probe] [probe arguments...]
set -euo pipefail
runs=${1:-7}
probe=${2:-build/bench/bench/startup_probe}
shift $(( $# < 2 ? $# : 2 ))
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((i = 0; i < runs; i++)); do "$probe" "$@" >>"$out"; done
python3 - "$out" "$runs" <<'PY'
import statistics, sys
rows = [dict(f.split("=") for f in line.split()) for line in open(sys.argv[1]) if line.strip()]
print(f"{sys.argv[2]} fresh processes")
for key in rows[0]:
    values = sorted(float(r[key]) for r in rows)
    print(f"  {key:15} median {statistics.median(values):9.1f}   min {values[0]:9.1f}   max {values[-1]:9.1f}")
PY

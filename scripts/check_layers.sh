#!/usr/bin/env bash
# Lists every #include that reaches a folder above the including file's own (the layers of the
# README's layout table; the ranks are cmake/Layers.cmake's). Prints nothing and exits 0 when the
# tree is clean. Shared test helpers (tests/) may be included from anywhere.
#   scripts/check_layers.sh [repository root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A rank
while read -r entry; do
  rank[${entry%%=*}]=${entry#*=}
done < <(sed -n '/^set(TW_LAYERS/,/)/p' cmake/Layers.cmake | grep -oE '[a-z/]+=[0-9]+')

# The layer folder of a path: its longest prefix that is a layer, or nothing.
layer_of() {
  local path=$1 best=""
  for folder in "${!rank[@]}"; do
    if [[ $path == "$folder"/* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
  done
  printf '%s' "$best"
}

is_view() { [[ $1 =~ ^game/(audio|render|ui|app)$ ]]; }

status=0
while IFS=: read -r file line text; do
  target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
  from=$(layer_of "$file")
  to=$(layer_of "$target")
  [[ -z $from || -z $to || $from == "$to" ]] && continue
  bad=""
  if ((rank[$to] > rank[$from])); then bad="above"; fi
  if [[ $from == server ]] && is_view "$to"; then bad="a view"; fi
  if [[ $from == tools && $to == host ]] || [[ $from == host && $to == tools ]]; then bad="beside"; fi
  if [[ -n $bad ]]; then
    echo "$file:$line: includes $target ($to is $bad $from)"
    status=1
  fi
done < <(find common game host server tools bench -name '*.h' -o -name '*.cpp' 2>/dev/null | sort | xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true)
exit $status

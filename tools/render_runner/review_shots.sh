#!/usr/bin/env bash
# Renders the review views of the shipped city into a folder: the beach, the downtown and the
# military base, each straight from above (pitch 90) and at the angled view (52), and inside a
# walk-in house, and players talking at two render scales.
# usage: review_shots.sh <tidewell-render> [out-dir]
set -euo pipefail
render="$1"
out="${2:-review_shots}"
mkdir -p "$out"
shot() {  # name x y zoom extra...
  local name=$1 x=$2 y=$3 zoom=$4
  shift 4
  for pitch in 52 90; do
    "$render" --x "$x" --y "$y" --zoom "$zoom" --pitch "$pitch" --frames 30 "$@" \
      --out "$out/${name}_${pitch}.png"
  done
}
shot beach -1000 2800 3 --remote-players 6
shot downtown -300 -200 2.5 --remote-players 10 --traffic 10
shot military -2000 -2350 2.5 --width 1600 --height 900
# Inside a walk-in house (no art yet: the stand-in box's floor and cut walls).
"$render" --x -2240 --y 457 --zoom 4 --player --out "$out/inside_52.png"
# Players talking on the beach, at full and half render scale: tags and bubbles keep their size.
for scale in 1 0.5; do
  "$render" --x -1000 --y 2800 --zoom 3 --player --remote-players 8 --frames 30 \
    --say "Bora pra praia? Tem sorvete aqui" --render-scale "$scale" --out "$out/tags_${scale}.png"
done

#!/usr/bin/env bash
# Runs a small batch of every product type with quarnel-batch and reads each file it wrote with Open Babel.
# Open Babel must find as many atoms as the file has atom lines and as many bonds as the file lists distinct
# neighbour pairs; a few products are also checked against the counts their lattices must have.
set -euo pipefail
batch=$1
obabel=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

run() { "$batch" --quiet --dir "$dir" "$@"; }
run -c 8 -n 12 --torus all --tiling all --twist all --tube --twisted-faces 2
run -c 6 -n 8 --torus all --tiling all --twist all --layers 2 --twisted-faces 2
# The tiled H and V toruses, with one and with two layers.
run -c 8 -n 20 --torus H,V --tiling all --c-div-4 2 --n-div-4 5
run -c 8 -n 20 --torus H,V --tiling all --c-div-4 2 --n-div-4 5 --layers 2

declare -A expected=(
  [H8121.hin]="96 192" [V8121.hin]="96 192"
  [H682.hin]="96 240"
  [H8201.hin]="160 320" [H8201c6.hin]="160 240" [H8201c8.hin]="160 240" [H8201c7g2.hin]="160 240"
  [V8201.hin]="160 320" [V8201c6.hin]="160 240" [V8201c8.hin]="160 240" [V8201c7g5.hin]="160 240"
  [H8202.hin]="320 800" [H8202c6.hin]="320 640" [H8202c8.hin]="320 640" [H8202c7g2.hin]="320 640"
  [V8202.hin]="320 800" [V8202c6.hin]="320 640" [V8202c8.hin]="320 640" [V8202c7g5.hin]="320 640"
)

status=0
count=0
for f in "$dir"/*.hin; do
  name=$(basename "$f")
  # atom lines, and distinct unordered pairs from the neighbour lists
  want=$(tr -d '\r' <"$f" | awk '
    $1 == "atom" { atoms++; k = $11; for (i = 0; i < k; i++) { b = $(12 + 2 * i); a = $2;
      key = (a < b) ? a "-" b : b "-" a; if (!(key in seen)) { seen[key] = 1; bonds++ } } }
    END { print atoms + 0, bonds + 0 }')
  got=$("$obabel" -ihin "$f" -otxt --append "atoms bonds" 2>/dev/null | awk '{ print $(NF-1), $NF }')
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: Open Babel read '$got', the file holds '$want'"
    status=1
  fi
  if [ -n "${expected[$name]:-}" ] && [ "$got" != "${expected[$name]}" ]; then
    echo "FAIL $name: Open Babel read '$got', the lattice has '${expected[$name]}'"
    status=1
  fi
  count=$((count + 1))
done
for name in "${!expected[@]}"; do
  [ -f "$dir/$name" ] || { echo "FAIL $name was not written"; status=1; }
done
echo "Open Babel read $count files"
exit $status

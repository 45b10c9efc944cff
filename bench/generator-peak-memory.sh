#!/usr/bin/env bash
# Peak memory (largest resident set, from GNU time) and wall time of the whole generator
# on the 6000 x 4000 picture as JPEG, PNG and BMP, with the blur on and the largest cut.
# Target: each run peaks under 40 MiB, whatever the format.
# Usage: bench/generator-peak-memory.sh   (after ./run or a release build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/generator-setup.sh
bench_generator_setup make_bench_pictures
settings 64
"$build/bin/make_bench_pictures" "$work"

status=0
for picture in scene.jpg scene.png scene.bmp; do
  rm -f "$work/tile.bmp"
  /usr/bin/time -f "%M %e" -o "$work/usage" "$build/bin/MosvExe" "$work/$picture" 2>"$work/stderr"
  [ -s "$work/stderr" ] && { cat "$work/stderr"; exit 1; }
  [ -s "$work/tile.bmp" ] || { echo "$picture: no tile written"; exit 1; }
  read -r kib seconds < <(tail -n 1 "$work/usage")
  verdict=ok
  [ "$kib" -lt $((40 * 1024)) ] || { verdict="OVER"; status=1; }
  awk -v p="$picture" -v b="$(stat -c %s "$work/$picture")" -v k="$kib" -v s="$seconds" -v v="$verdict" \
    'BEGIN { printf "%-9s %10d bytes  peak %6.1f MiB  %5.2f s  %s (target < 40 MiB)\n", p, b, k / 1024, s, v }' 
done
exit "$status"

#!/usr/bin/env bash
# Times the whole generator against djpeg decoding the same file: medians of N
# alternating runs of each, on a camera's 6000 x 4000 photograph and a 1920 x 1080 one
# (quality 90, blur on, the largest cut), and on a 32 x 32 picture whose run is start-up
# alone (its CPU time, user and system, is printed too).
# Targets: 6000 x 4000 at most 0.5 x djpeg; 1920 x 1080 at most 1.1 x djpeg; the 32 x 32
# run under 3 ms of CPU.
# Usage: bench/generator-vs-djpeg.sh [runs]   (after ./run or a release build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
source bench/generator-setup.sh
bench_generator_setup make_bench_jpeg

# Wall time of one run; the shell's own clock, so no timing process is started.
microseconds() {
  local t0=${EPOCHREALTIME//[!0-9]/} t1
  "$@" >/dev/null 2>"$work/stderr"
  t1=${EPOCHREALTIME//[!0-9]/}
  echo $((t1 - t0))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Seconds of user and system time of this shell's finished children, from `times`.
children_cpu() { awk 'END { split($1, u, "m"); split($2, s, "m"); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$1"; }

# compare LABEL WIDTH HEIGHT SIZE TARGET: prints the medians and their ratio.
compare() {
  local label=$1 picture="$work/$2x$3.jpg" gen=() djp=() g d
  "$build/bin/make_bench_jpeg" "$picture" "$2" "$3"
  settings "$4"
  for _ in $(seq "$runs"); do
    gen+=("$(microseconds "$build/bin/MosvExe" "$picture")")
    [ -s "$work/stderr" ] && { cat "$work/stderr"; exit 1; }
    djp+=("$(microseconds djpeg -outfile /dev/null "$picture")")
  done
  g=$(printf '%s\n' "${gen[@]}" | median)
  d=$(printf '%s\n' "${djp[@]}" | median)
  awk -v l="$label" -v g="$g" -v d="$d" -v t="$5" 'BEGIN {
    printf "%-12s generator %7.2f ms, djpeg %7.2f ms, ratio %.2f (target <= %s)\n", l, g / 1000, d / 1000, g / d, t
  }'
}

compare "6000 x 4000" 6000 4000 64 0.5
compare "1920 x 1080" 1920 1080 64 1.1
compare "32 x 32" 32 32 8 -

# The start-up run's CPU time, averaged over runs of the generator alone.
times >"$work/before"
for _ in $(seq "$runs"); do "$build/bin/MosvExe" "$work/32x32.jpg" >/dev/null; done
times >"$work/after"
awk -v b="$(children_cpu "$work/before")" -v a="$(children_cpu "$work/after")" -v n="$runs" 'BEGIN {
  printf "32 x 32      generator CPU %.2f ms a run (target < 3)\n", (a - b) / n * 1000
}'

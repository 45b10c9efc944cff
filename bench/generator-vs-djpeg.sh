#!/usr/bin/env bash
# Times the whole generator on a 6000 x 4000 JPEG (quality 90) with the blur on, against
# djpeg decoding the same file, in one run: median of N alternating runs of each.
# Target: the generator takes at most 1.3 times djpeg's time.
# Usage: bench/generator-vs-djpeg.sh [runs]   (after ./run or a release build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
build=build
[ -x "$build/bin/MosvExe" ] && [ -x "$build/bin/make_bench_jpeg" ] || {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOSV_TESTS=OFF >/dev/null
  cmake --build "$build" --target MosvExe make_bench_jpeg
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/make_bench_jpeg" "$work/scene.jpg"

# A private registry: blur on, largest cut, tile into the work folder; no desktop.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/mosaiva"
cat > "$XDG_CONFIG_HOME/mosaiva/HKEY_CURRENT_USER.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]
"Size"="64"
"ShadeOff"="1"
"OutBmpFileName"="$work/tile.bmp"
REG
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP

seconds() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>"$work/stderr"; t1=$(date +%s%N); echo $(( (t1 - t0) / 1000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
gen=() djp=()
for _ in $(seq "$runs"); do
  gen+=("$(seconds "$build/bin/MosvExe" "$work/scene.jpg")")
  [ -s "$work/stderr" ] && { cat "$work/stderr"; exit 1; }
  djp+=("$(seconds djpeg -outfile /dev/null "$work/scene.jpg")")
done
g=$(printf '%s\n' "${gen[@]}" | median)
d=$(printf '%s\n' "${djp[@]}" | median)
awk -v g="$g" -v d="$d" 'BEGIN {
  printf "generator %.1f ms, djpeg %.1f ms, ratio %.2f (target <= 1.30)\n", g / 1000, d / 1000, g / d
}'

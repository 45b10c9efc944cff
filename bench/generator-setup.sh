# Shared set-up of the whole-generator benchmarks. Sourced, not run, from the repository's
# top folder.

# Builds MosvExe and the picture-writing program $1 into build/ when missing, makes the
# work folder $work (removed at exit) with a private settings folder in it; no desktop.
bench_generator_setup() {
  build=build
  [ -x "$build/bin/MosvExe" ] && [ -x "$build/bin/$1" ] || {
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOSV_TESTS=OFF >/dev/null
    cmake --build "$build" --target MosvExe "$1"
  }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export XDG_CONFIG_HOME="$work/config"
  mkdir -p "$XDG_CONFIG_HOME/mosaiva"
  unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP
}

# A private registry: blur on, cut size $1, tile into the work folder.
settings() {
  cat > "$XDG_CONFIG_HOME/mosaiva/HKEY_CURRENT_USER.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]
"Size"="$1"
"ShadeOff"="1"
"OutBmpFileName"="$work/tile.bmp"
REG
}

#!/usr/bin/env bash
# Runs the generator once on a picture and names the tile only when this run made it.
# Usage: run-and-name-tile.sh GENERATOR PICTURE
#
# The generator ends with 0 whatever happened (its error box is its answer), so the tile
# is told by its file: a run that saves puts a new file in the tile's place, which then
# is another file than before the run. A run that made none ends here with status 1,
# after the generator's message.
set -euo pipefail
generator=$1
picture=$2

# The output name as the run reads it: the last "OutBmpFileName" of the settings key
# (names without regard to case), "_mosvn.bmp" when there is none.
output_name() {
  local config=${XDG_CONFIG_HOME:-}
  [[ $config == /* ]] || config="$HOME/.config"
  local registry="$config/mosaiva/HKEY_CURRENT_USER.reg"
  local name=_mosvn.bmp
  if [[ -f $registry ]]; then
    local stored
    stored=$(LC_ALL=C awk '
      { sub(/[\r \t]+$/, "") }
      /^\[/ { inside = tolower($0) == "[hkey_current_user\\software\\ruv\\mosaiva\\settings]"; next }
      inside && tolower($0) ~ /^"outbmpfilename"=".*"$/ {
        quoted = substr($0, 19, length($0) - 19)
        value = ""
        for (i = 1; i <= length(quoted); i++) {
          c = substr(quoted, i, 1)
          if (c == "\\") c = substr(quoted, ++i, 1)
          value = value c
        }
        found = 1
      }
      END { if (found) print "=" value }' "$registry")
    [[ -z $stored ]] || name=${stored#=}
  fi
  printf '%s\n' "$name"
}

# Which file the path names: device, inode and times; "none" when there is none.
identity() { stat -L --format='%d:%i:%y:%z' -- "$1" 2>/dev/null || echo none; }

tile=$(output_name)
# A name without a folder lands beside the generator's own program file.
[[ $tile == */* ]] || tile="$(dirname "$(realpath "$generator")")/$tile"

before=$(identity "$tile")
"$generator" "$picture"
after=$(identity "$tile")

if [[ $after == none || $after == "$before" ]]; then
  echo "No tile was made." >&2
  exit 1
fi
echo "Tile: $tile"

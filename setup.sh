# Shared set-up of ./run and ./test: installs the Debian packages that are missing.
# Sourced, not run.

MOSV_PACKAGES=(
  g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libx11-dev libglib2.0-dev
  gsettings-desktop-schemas qt6-base-dev qt6-translations-l10n xdg-utils xvfb xauth
  fonts-ipafont-gothic libjpeg-turbo-progs time libxres-dev libxrandr-dev xfconf dbus
  dconf-gsettings-backend dconf-service clang libclang-rt-14-dev pcmanfm-qt
)

mosv_install_missing() {
  local missing=()
  local p
  for p in "${MOSV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

mosv_jobs() { nproc 2>/dev/null || echo 2; }

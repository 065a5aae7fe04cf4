# Shared by the run and test commands: installs the Debian packages that are
# missing and builds with a CMake preset.

set -euo pipefail

PIXORIA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Everything the build, the program and the tests need.
PIXORIA_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev qt6-translations-l10n libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic
  xvfb xauth xdotool imagemagick twm x11-utils strace acl attr
  cups printer-driver-cups-pdf poppler-utils
  libpng-dev clang libfuzzer-14-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  dpkg-dev file desktop-file-utils appstream shared-mime-info
)

install_missing_packages() {
  local missing=()
  local package
  for package in "${PIXORIA_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
      missing+=("$package")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Pixoria needs these packages and root rights to install them: ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds one preset ("release" or "sanitize").
build_preset() {
  local preset="$1"
  cmake --preset "$preset" -S "$PIXORIA_ROOT" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
}

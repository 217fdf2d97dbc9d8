#!/usr/bin/env bash
# Installs the Debian 12 packages Brisolo needs, only those that are missing.
# Usage: scripts/deps.sh build|test
set -euo pipefail

build_pkgs=(build-essential cmake ninja-build pkgconf ccache qt6-base-dev qt6-base-dev-tools
            libarchive-dev libsdl2-mixer-dev libsodium-dev libgtest-dev libgmock-dev
            libbenchmark-dev libjpeg62-turbo-dev qt6-translations-l10n fonts-dejavu-core
            libxcb-damage0-dev libxcb-shm0-dev libwayland-dev qt6-base-private-dev
            libfontconfig-dev sox libsox-fmt-mp3 file)
test_pkgs=(xvfb xauth xdotool x11-utils imagemagick zip unzip libarchive-tools sox
           libsox-fmt-mp3 lame python3 iproute2 dbus-daemon dbus-x11 at-spi2-core
           python3-pyatspi desktop-file-utils appstream xdg-utils shared-mime-info
           libfile-mimeinfo-perl
           libglib2.0-bin lintian clang-format clang-14
           libclang-rt-14-dev libjpeg-turbo-progs libx11-6 libxtst6 util-linux weston qt6-wayland
           x11-xserver-utils)

want=("${build_pkgs[@]}")
[ "${1:-build}" = test ] && want+=("${test_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need. Safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libsdl2-dev libimgui-dev libstb-dev libfreetype-dev
  libboost-dev libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev libsimdjson-dev libsqlite3-dev libsodium-dev libbrotli-dev
  libcli11-dev libtomlplusplus-dev libsystemd-dev dbus
  libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix dpkg-dev tcl autoconf automake libtool wine64 curl
  fonts-noto-color-emoji fonts-symbola
  xvfb xauth x11-utils imagemagick libgl1-mesa-dri xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

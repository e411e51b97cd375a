#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing Vorbix
# need, and only those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl1.2-dev libsdl-net1.2-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri
  libopenal-dev libalut-dev libxml2-dev libjpeg-dev libx11-dev
  libfreetype-dev fonts-dejavu-core
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils python3
  # the launcher and its accessibility-driven tests
  libgtk-3-dev python3-gi python3-pyatspi gir1.2-atspi-2.0 at-spi2-core dbus dbus-x11
  # test hosts: namespaces, loss and partitions, delay
  iproute2 nftables vde2
  # the Debian package (cpack's dependency list) and its test
  dpkg-dev file
  # fuzz targets (libFuzzer)
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"

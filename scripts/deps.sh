#!/bin/sh
# Installs every Debian package the build, the demo, the tests and the benchmarks use.
set -eu
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES="
  build-essential cmake pkg-config clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev libminizip-dev
  libgl-dev libglu1-mesa-dev libglew-dev libglfw3-dev libx11-dev libgl1-mesa-dri
  libsdl2-dev libsndfile1-dev
  xvfb xauth xdotool x11-xkb-utils xkb-data strace time dosfstools
  libtinyxml2-dev libpugixml-dev
  libfreetype-dev fonts-dejavu-core python3
"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

#!/bin/sh
# Installs what is missing, builds the release build and plays the demo from data/.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=OFF
cmake --build build/release -j "$(nproc)"
if [ -x build/release/demo/zolvane ]; then
  cd data && exec ../build/release/demo/zolvane
else
  echo "Built. The demo executable is not part of the tree yet."
fi

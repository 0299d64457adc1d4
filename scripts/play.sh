#!/bin/sh
# Installs what is missing, builds the release build and plays the demo from data/.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=OFF
cmake --build build/release -j "$(nproc)"
# The demo reads its setup, scripts and data from its working directory.
cd data && exec ../build/release/demo/zolvane

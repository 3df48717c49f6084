#!/usr/bin/env bash
# Builds everything (release) and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSYMDEC64_TESTS=OFF
cmake --build build-release -j "$(nproc)"
if [[ -x build-release/bench/symbench ]]; then
  build-release/bench/symbench
fi

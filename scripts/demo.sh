#!/usr/bin/env bash
# The main job: builds everything (release), generates the Samples folder
# and runs symdemo on it. Standard input is at its end, so symdemo's closing
# wait for Enter returns at once and the run is unattended.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSYMDEC64_TESTS=OFF
cmake --build build-release -j "$(nproc)"
if [[ ! -x build-release/demo/symdemo ]]; then
  echo "symdemo was not built: it needs all five decoder families in lib/" >&2
  exit 1
fi

build-release/demo/samples/make_samples Samples
build-release/demo/symdemo </dev/null

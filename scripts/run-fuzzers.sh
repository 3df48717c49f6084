#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while on its seed corpus.
#   scripts/run-fuzzers.sh <build dir> <seconds per target>
# A crash, a sanitizer finding or a hang fails the run.
set -euo pipefail
build=$1
seconds=$2
list="$build/fuzzers.txt"
[[ -f "$list" ]] || { echo "no fuzz targets in $build"; exit 0; }

while read -r name seeds; do
  [[ -n "$name" ]] || continue
  corpus=$(mktemp -d)
  if [[ -n "$seeds" && -d "$seeds" ]]; then cp -r "$seeds"/. "$corpus"/; fi
  echo "== fuzzing $name for ${seconds}s"
  "$build/$(find "$build" -name "$name" -type f -executable -printf '%P\n' | head -n 1)" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 5
  rm -rf "$corpus"
done < "$list"

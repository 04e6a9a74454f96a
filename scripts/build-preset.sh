#!/usr/bin/env bash
# Configures a CMake preset once and builds it incrementally, printing only
# to stderr: scripts/build-preset.sh PRESET [cmake --build arguments...]
set -euo pipefail
exec 1>&2
cd "$(dirname "$0")/.."
preset=$1
shift
if [[ ! -f build/$preset/build.ninja ]]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build --preset "$preset" -j "$(nproc)" "$@"

#!/usr/bin/env bash
# Configures a CMake preset and builds it, printing only to stderr:
#   scripts/build-preset.sh PRESET [cmake --build arguments...]
# Configuring each time is cheap and picks up changed cache variables, which
# an existing build directory would otherwise keep.
set -euo pipefail
exec 1>&2
cd "$(dirname "$0")/.."
preset=$1
shift
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" "$@"

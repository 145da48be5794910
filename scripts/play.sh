#!/usr/bin/env bash
# Sets up, builds and plays a game folder (the demo game when none is given).
# JOBS=N limits the build to N jobs (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAYER_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"
game="${1:-}"
if [ -z "$game" ]; then
  if [ -d "$build/demo/game" ]; then game="$build/demo/game"; else game="$PWD"; fi
fi
shift || true
exec "$build/player" "$game" "$@"

#!/usr/bin/env bash
# Builds the release configuration and runs the game on the bundled content.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
lyr_install_deps scripts/packages.txt
lyr_use_compiler_cache

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYR_TESTS=OFF -DLYR_BENCHMARKS=OFF
cmake --build "$build" -j"$(nproc)"

game="$build/runtime/bin/zelt"
if [ ! -x "$game" ]; then
  echo "The build produced no game program at $game." >&2
  exit 1
fi
cd "$(dirname "$game")"
exec ./zelt "$@"

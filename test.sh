#!/usr/bin/env bash
# Builds the test configuration (ASan + UBSan) and runs every test under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
lyr_install_deps scripts/packages.txt

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLYR_SANITIZE=ON -DLYR_TESTS=ON -DLYR_BENCHMARKS=ON
cmake --build "$build" -j"$(nproc)"

export LYR_NONINTERACTIVE=1
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600

#!/usr/bin/env bash
# Builds every test in the release configuration (RelWithDebInfo, no sanitizers) in build/release-tests and runs
# them. Not part of ./test.sh, which builds the sanitizer configuration only, so as not to double CI's time: run it
# before a release and after changing how memory, threads or timing are handled. Faults that only an optimised build
# without the sanitizers' quarantine shows (a freed address taken by a new object, an uninitialised value, a race
# that the sanitizers' slower code hides) surface here.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${LYR_RELEASE_TESTS_BUILD:-build/release-tests}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYR_SANITIZE=OFF -DLYR_TSAN=OFF -DLYR_TESTS=ON \
  -DLYR_BENCHMARKS=OFF -DLYR_FUZZ=OFF >/dev/null
cmake --build "$build" -j"${LYR_JOBS:-$(nproc)}"
export LYR_NONINTERACTIVE=1
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" -j"${LYR_JOBS:-$(nproc)}" --output-on-failure "$@"

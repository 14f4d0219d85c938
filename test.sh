#!/usr/bin/env bash
# Builds the test configuration (ASan + UBSan) and runs every test under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
lyr_install_deps scripts/packages.txt
lyr_use_compiler_cache

build=build/test
mkdir -p "$build"
# The fuzz targets are built (with clang, apart from the main build) and given short, bounded smoke runs
# whenever clang and its libFuzzer runtime can link a fuzzer.
fuzz=OFF
if command -v clang++ >/dev/null 2>&1 &&
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer - -o "$build/fuzz_check" >/dev/null 2>&1; then
  fuzz=ON
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLYR_SANITIZE=ON -DLYR_TESTS=ON -DLYR_BENCHMARKS=OFF \
  -DLYR_FUZZ="$fuzz"
cmake --build "$build" -j"$(nproc)"

export LYR_NONINTERACTIVE=1
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600

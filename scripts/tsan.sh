#!/usr/bin/env bash
# Builds the tests labelled "threaded" with ThreadSanitizer in build/tsan and runs them.
# Not part of ./test.sh: run it after changing code that threads share.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${LYR_TSAN_BUILD:-build/tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLYR_TSAN=ON -DLYR_SANITIZE=OFF -DLYR_BENCHMARKS=OFF >/dev/null
# Test names are their target names; a "_gl21" test reruns the target of the same name.
mapfile -t targets < <(ctest --test-dir "$build" -N -L threaded | sed -n 's/^ *Test *#[0-9]*: *\([^ ]*\).*/\1/p' |
                       sed 's/_gl21$//' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "No tests are labelled threaded."
  exit 0
fi
cmake --build "$build" -j"${LYR_JOBS:-$(nproc)}" --target "${targets[@]}"
export LYR_NONINTERACTIVE=1
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" -L threaded --output-on-failure --timeout 600

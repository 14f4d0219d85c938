#!/usr/bin/env bash
# Builds the tests labelled "threaded" with ThreadSanitizer in build/tsan and runs them.
# Not part of ./test.sh: run it after changing code that threads share.
# LYR_JOBS: parallel compiles (default: every core); LYR_TEST_JOBS: tests run at once (default 2; each window test
# has a display of its own).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${LYR_TSAN_BUILD:-build/tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLYR_TSAN=ON -DLYR_SANITIZE=OFF -DLYR_BENCHMARKS=OFF >/dev/null
# The programs the tests labelled threaded run (scripts/testprograms.py), each built once. The list is made into a
# variable first: a failure of ctest or of the Python stops the script (set -e and pipefail see the exit status of a
# command substitution, never that of a process substitution).
listed=$(python3 scripts/testprograms.py threaded "$build")
mapfile -t targets <<<"$listed"
if [ -z "$listed" ]; then
  echo "tsan.sh: no test is labelled threaded" >&2
  exit 1
fi
cmake --build "$build" -j"${LYR_JOBS:-$(nproc)}" --target "${targets[@]}"
export LYR_NONINTERACTIVE=1
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" -L threaded --output-on-failure --timeout 600 -j"${LYR_TEST_JOBS:-2}"

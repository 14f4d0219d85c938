#!/usr/bin/env bash
# Builds every benchmark in Release (no sanitizers, no tests) in build/bench and runs them all under a virtual X
# server; GL benchmarks run a second time on the fixed-function driver path. Arguments go to every benchmark, for
# example: scripts/bench.sh --benchmark_filter=Snapshot --benchmark_min_time=0.5s
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
lyr_install_deps scripts/packages.txt

build=${LYR_BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYR_SANITIZE=OFF -DLYR_TSAN=OFF -DLYR_TESTS=OFF \
  -DLYR_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"${LYR_JOBS:-$(nproc)}"

export LYR_NONINTERACTIVE=1 ALSOFT_DRIVERS=null
runner=$(mktemp)
trap 'rm -f "$runner"' EXIT
{
  echo 'set -e'
  while read -r program kind; do
    [ -n "$program" ] || continue
    printf 'echo "== %s"\n"%s" "$@"\n' "$(basename "$program")" "$program"
    if [ "${kind:-}" = gl ]; then
      printf 'echo "== %s (GL 2.1 path)"\n' "$(basename "$program")"
      printf 'MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120 "%s" "$@"\n' "$program"
    fi
  done < "$build/benchmarks.txt"
} > "$runner"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$runner" "$@"

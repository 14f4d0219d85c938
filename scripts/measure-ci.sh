#!/usr/bin/env bash
# Measures .ci/run as CI meets it: a clean clone of the current commit, pinned to two cores, run once with an empty
# compiler cache (cold), then on a second clean clone in another folder, with one source file changed and the cache
# the first run filled (warm). Prints a table of the CPU time (user+sys)
# of every phase after each run, and the wall time of the whole run.
#
#   scripts/measure-ci.sh [--cores 0,1] [--change src/core/lyrstring.cpp] [--keep] [--work DIR] [--discard-programs]
#
# --change names the source file the warm run changes (a line appended, so that the compiler cache misses it);
# --keep leaves the clone, its build and the cache in place; --work chooses where they go (default: a new folder
# under ${TMPDIR:-/tmp}); --discard-programs empties every test and benchmark program right after it is linked, for a
# disk too full to hold them all (the tests then fail at once: the run measures the build only).
# Results (tables, build logs) go to build/measure-ci/<time>/ of this clone.
# The machine should be quiet: other work on the chosen cores stretches the wall times (the CPU times much less).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

cores=0,1
change=src/core/lyrstring.cpp
keep=0
work=
discard=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --change) change=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --work) work=$2; shift 2 ;;
    --discard-programs) discard=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ -f "$change" ] || { echo "no such source file: $change" >&2; exit 2; }

commit=$(git rev-parse HEAD)
results=$repo/build/measure-ci/$(date +%Y%m%d-%H%M%S)
mkdir -p "$results"
own_work=0
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/lyr-measure.XXXXXX")
  own_work=1
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
if [ "$keep" -eq 0 ]; then
  if [ "$own_work" -eq 1 ]; then
    trap 'rm -rf "$work"' EXIT
  else
    trap 'rm -rf "$work/cold" "$work/warm" "$work/ccache" "$work/bin" "$work/shims"' EXIT
  fi
fi

free_gb=$(df -P --block-size=1G "$work" | awk 'NR==2 {print $4}')
if [ "$free_gb" -lt 20 ] && [ "$discard" -eq 0 ]; then
  echo "only ${free_gb} GB free under $work: a full test build needs more" >&2
  exit 1
fi

# Timing: scripts/ci-timer.py times the whole run, its configure, build and test commands and every link; a shell
# launcher, cheaper per step, times every compile ("cpu<TAB>wall<TAB>step<TAB>output" lines).
timer=$repo/scripts/ci-timer.py
bin=$work/bin
mkdir -p "$bin" "$work/shims"
cat > "$bin/cpu-launcher" <<'EOF'
#!/usr/bin/env bash
start=$EPOCHREALTIME
"$@"
rc=$?
end=$EPOCHREALTIME
out= prev=
for a in "$@"; do
  [ "$prev" = -o ] && out=$a
  prev=$a
done
# The user and system time of the waited-for children (and theirs), read in this shell: fields 16 and 17.
read -r -a stat < /proc/$$/stat
cpu=$(awk -v u="${stat[15]}" -v s="${stat[16]}" -v hz="$(getconf CLK_TCK)" 'BEGIN { print (u + s) / hz }')
case "$out" in /*) ;; *) out=$PWD/$out ;; esac
printf '%s\t%s\t%s\t%s\n' "$cpu" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" step "$out" \
  >> "$LYR_MEASURE_CPU_LOG"
exit $rc
EOF
# cmake and ctest, as .ci/run finds them on the PATH: configure, build and test runs are timed apart.
real_cmake=$(command -v cmake)
real_ctest=$(command -v ctest)
cat > "$work/shims/cmake" <<EOF
#!/usr/bin/env bash
case "\${1:-}" in
  --build) exec python3 "$timer" "\$LYR_MEASURE_STEPS_LOG" build "$real_cmake" "\$@" ;;
  -S|-B) exec python3 "$timer" "\$LYR_MEASURE_STEPS_LOG" configure "$real_cmake" "\$@" ;;
esac
exec "$real_cmake" "\$@"
EOF
cat > "$work/shims/ctest" <<EOF
#!/usr/bin/env bash
exec python3 "$timer" "\$LYR_MEASURE_STEPS_LOG" test "$real_ctest" "\$@"
EOF
cat > "$bin/link-launcher" <<EOF
#!/usr/bin/env bash
python3 "$timer" --step "\$LYR_MEASURE_CPU_LOG" "\$@" || exit
if [ "$discard" -eq 1 ]; then
  out= prev=
  for a in "\$@"; do
    [ "\$prev" = -o ] && out=\$a
    prev=\$a
  done
  case "\$out" in tests/*|bench/*) : > "\$out" ;; esac
fi
EOF
chmod +x "$bin"/* "$work/shims"/*

rm -rf "$work/cold" "$work/warm" "$work/ccache"
mkdir -p "$work/ccache"
clone() {
  git clone -q --no-checkout "$repo" "$1"
  git -C "$1" checkout -q --detach "$commit"
}

# The launchers CMake takes from the environment on the first configure; the project adds ccache itself only when
# none is given, so it goes into the list here as the top-level CMakeLists.txt would add it.
launch=$bin/cpu-launcher
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER="$launch;env;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache"
  export CMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_C_COMPILER_LAUNCHER
else
  export CMAKE_C_COMPILER_LAUNCHER="$launch" CMAKE_CXX_COMPILER_LAUNCHER="$launch"
fi
export CMAKE_C_LINKER_LAUNCHER=$bin/link-launcher CMAKE_CXX_LINKER_LAUNCHER=$bin/link-launcher
export CCACHE_DIR=$work/ccache
export PATH=$work/shims:$PATH

run() {
  local name=$1 dir=$work/$1
  export LYR_MEASURE_CPU_LOG=$results/$name.cpu.log LYR_MEASURE_STEPS_LOG=$results/$name.steps.log
  {
    echo "== $name run of $commit on cores $cores"
    echo "load before: $(cat /proc/loadavg)"
  } | tee "$results/$name.txt"
  local rc=0
  (cd "$dir" && taskset -c "$cores" python3 "$timer" "$LYR_MEASURE_STEPS_LOG" total bash .ci/run) \
    > "$results/$name.out" 2>&1 || rc=$?
  cp "$dir/build/test/.ninja_log" "$results/$name.ninja_log"
  {
    echo "load after: $(cat /proc/loadavg)"
    [ "$rc" -eq 0 ] || echo ".ci/run FAILED with $rc (see $results/$name.out)"
    grep -E '^[0-9]+% tests passed' "$results/$name.out" || true
    python3 "$repo/scripts/ci-phases.py" "$results/$name.ninja_log" --build-dir "$dir/build/test" \
      --cpu-log "$LYR_MEASURE_CPU_LOG" --steps-log "$LYR_MEASURE_STEPS_LOG"
    echo "test programs: $(find "$dir/build/test/tests" -type f -executable | wc -l)," \
      "build folder $(du -sh "$dir/build/test" | cut -f1), compiler cache $(du -sh "$CCACHE_DIR" | cut -f1)"
  } | tee -a "$results/$name.txt"
  return $rc
}

# A failing test fails .ci/run but not the measurement: the run goes on, its status in the table.
status=0
clone "$work/cold"
run cold || status=1
[ "$keep" -eq 1 ] || rm -rf "$work/cold"
clone "$work/warm"
printf '\n// measure-ci: one changed line\nnamespace { [[maybe_unused]] constexpr int measureCiChange = %s; }\n' \
  "$(date +%s)" >> "$work/warm/$change"
run warm || status=1
echo "results in $results"
exit $status

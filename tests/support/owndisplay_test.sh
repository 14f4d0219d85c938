#!/usr/bin/env bash
# Checks owndisplay.sh: the program runs on a display of its own with its exit code kept, and only the sanitizer's
# exit-time faults after passing tests (a crash of LeakSanitizer's tracer, a leak report naming no function) run it
# again, at most three runs in all, each on a server of its own.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/owndisplay_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# A fake test program: prints the lines given in $work/<name>.<N> for its Nth run (the last file for later runs),
# exits with the code on the last line, and counts its runs in $work/<name>.runs.
cat > "$work/fake" <<'FAKE'
#!/usr/bin/env bash
name=$1
runs=$(( $(cat "$WORK/$name.runs" 2>/dev/null || echo 0) + 1 ))
echo "$runs" > "$WORK/$name.runs"
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 99; }
# The server of this run: the runner's child named Xvfb.
for stat in /proc/[0-9]*/stat; do
  read -r pid comm _ parent _ < "$stat" 2>/dev/null || continue
  [ "$parent" = "$PPID" ] && [ "$comm" = "(Xvfb)" ] && echo "$pid" >> "$WORK/$name.servers"
done
n=$runs
while [ ! -f "$WORK/$name.$n" ]; do n=$((n - 1)); done
file="$WORK/$name.$n"
head -n -1 "$file"
exit "$(tail -n 1 "$file")"
FAKE
chmod +x "$work/fake"
export WORK=$work

tracer='[  PASSED  ] 3 tests.
Tracer caught signal 11: addr=0x1d668 pc=0x7f3821ae80f0 sp=0x7f37e6d50d10
==20839==LeakSanitizer has encountered a fatal error.'

unnamed_leak='[  PASSED  ] 3 tests.
==2355==ERROR: LeakSanitizer: detected memory leaks
Direct leak of 15969 byte(s) in 765 object(s) allocated from:
    #0 0x7f6607e7077b in __interceptor_strdup ../../../../src/libsanitizer/asan/asan_interceptors.cpp:439
    #1 0x7f65f3ae87be  (<unknown module>)
    #2 0x7f65ee1b07be  (/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so+0x2d67be)
SUMMARY: AddressSanitizer: 15969 byte(s) leaked in 765 allocation(s).'
named_leak="${unnamed_leak/(<unknown module>)/in lyr::Font::load() /src/font/font.cpp:12}"

# name | expected exit code | expected runs | then, run by run, the output and the exit code (the last pair repeats)
check() {
  local name=$1 want_rc=$2 want_runs=$3 n=1
  shift 3
  while [ $# -gt 0 ]; do
    printf '%s\n%s\n' "$1" "$2" > "$work/$name.$n"
    n=$((n + 1))
    shift 2
  done
  bash "$here/owndisplay.sh" "$work/fake" "$name" > "$work/$name.out" 2>&1
  local rc=$? runs servers
  runs=$(cat "$work/$name.runs")
  servers=$(sort -u "$work/$name.servers" | wc -l)
  if [ "$rc" -ne "$want_rc" ] || [ "$runs" -ne "$want_runs" ] || [ "$servers" -ne "$runs" ]; then
    echo "FAIL $name: exit code $rc (expected $want_rc), runs $runs (expected $want_runs) on $servers servers"
    sed 's/^/  /' "$work/$name.out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
check passes 0 1 '[  PASSED  ] 3 tests.' 0
check fails 1 1 '[  FAILED  ] A.B' 1
check tracer_then_passes 0 2 "$tracer" 1 '[  PASSED  ] 3 tests.' 0
check tracer_every_time 1 3 "$tracer" 1
check tracer_after_a_failure 1 1 "[  FAILED  ] A.B
$tracer" 1 '[  PASSED  ] 3 tests.' 0
check tracer_after_a_leak 1 1 "==1==ERROR: LeakSanitizer: detected memory leaks
$tracer" 1 '[  PASSED  ] 3 tests.' 0
check other_crash 139 1 'Segmentation fault' 139 '[  PASSED  ] 3 tests.' 0
check tracer_then_unnamed_leak_then_passes 0 3 "$tracer" 1 "$unnamed_leak" 1 '[  PASSED  ] 3 tests.' 0
check unnamed_leak_every_time 1 3 "$unnamed_leak" 1
check named_leak 1 1 "$named_leak" 1 '[  PASSED  ] 3 tests.' 0
check unnamed_leak_with_another_error 1 1 "$unnamed_leak
SUMMARY: UndefinedBehaviorSanitizer: runtime error: load of null pointer" 1 '[  PASSED  ] 3 tests.' 0
exit $((failures > 0))

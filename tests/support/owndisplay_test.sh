#!/usr/bin/env bash
# Checks owndisplay.sh: the program runs on a display of its own with its exit code kept, and only a crash of
# LeakSanitizer's tracer after passing tests runs it a second time.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/owndisplay_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# A fake test program: prints the lines given in $work/<name>.lines for its Nth run (one file per run, ".1", ".2"),
# exits with the code on the last line, and counts its runs in $work/<name>.runs.
cat > "$work/fake" <<'FAKE'
#!/usr/bin/env bash
name=$1
runs=$(( $(cat "$WORK/$name.runs" 2>/dev/null || echo 0) + 1 ))
echo "$runs" > "$WORK/$name.runs"
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 99; }
file="$WORK/$name.$runs"
[ -f "$file" ] || file="$WORK/$name.1"
head -n -1 "$file"
exit "$(tail -n 1 "$file")"
FAKE
chmod +x "$work/fake"
export WORK=$work

tracer='[  PASSED  ] 3 tests.
Tracer caught signal 11: addr=0x1d668 pc=0x7f3821ae80f0 sp=0x7f37e6d50d10
==20839==LeakSanitizer has encountered a fatal error.'

# name | output and exit code of the first run | of the second run | expected exit code | expected runs
check() {
  printf '%s\n%s\n' "$2" "$3" > "$work/$1.1"
  [ -n "$4" ] && printf '%s\n%s\n' "$4" "$5" > "$work/$1.2"
  bash "$here/owndisplay.sh" "$work/fake" "$1" > "$work/$1.out" 2>&1
  local rc=$? runs
  runs=$(cat "$work/$1.runs")
  if [ "$rc" -ne "$6" ] || [ "$runs" -ne "$7" ]; then
    echo "FAIL $1: exit code $rc (expected $6), runs $runs (expected $7)"; sed 's/^/  /' "$work/$1.out"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}
check passes '[  PASSED  ] 3 tests.' 0 '' '' 0 1
check fails '[  FAILED  ] A.B' 1 '' '' 1 1
check tracer_then_passes "$tracer" 1 '[  PASSED  ] 3 tests.' 0 0 2
check tracer_twice "$tracer" 1 "$tracer" 1 1 2
check tracer_after_a_failure "[  FAILED  ] A.B
$tracer" 1 '[  PASSED  ] 3 tests.' 0 1 1
check tracer_after_a_leak "==1==ERROR: LeakSanitizer: detected memory leaks
$tracer" 1 '[  PASSED  ] 3 tests.' 0 1 1
check other_crash 'Segmentation fault' 139 '[  PASSED  ] 3 tests.' 0 139 1
exit $((failures > 0))

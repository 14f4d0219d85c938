#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own, so that window tests can run side by side without one
# test's focus and pointer events reaching another's window. The server takes the first free display number
# (-displayfd) and ends with the program: killed here, or on its own when its last client goes (-terminate), should
# this script be killed first.
#   owndisplay.sh program [arguments...]
#
# Two faults at a window test's exit, after every test passed, are the sanitizer runtime's and the GL driver's, not the
# program's: LeakSanitizer's own tracer crashing inside its scan of the process's memory ("Tracer caught signal 11",
# then "LeakSanitizer has encountered a fatal error"; the cause found, a guessed thread-local block of the driver, is
# turned off in the test environment: tests/support/leakcheck_test.cpp), and a leak report none of whose
# allocation stacks names a function past the allocator (blocks of a driver module unloaded before the check, which no
# suppression can match by name). Either runs the program again, leak check included, twice at most: a leak that is
# the program's comes back every run. Each run has a server of its own. Any other failure is the test's.
set -u
pid=
log=$(mktemp "${TMPDIR:-/tmp}/owndisplay.XXXXXX")
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -f "$log"' EXIT
trap 'exit 143' TERM INT
# Starts a server of its own for the next run (sets pid and number), ending the one before: both times the fault came
# back, it came back on the same server.
start_server() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  coproc server { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -terminate 2>/dev/null; }
  pid=$server_PID
  if ! read -r -t 60 number <&"${server[0]}"; then
    echo "owndisplay.sh: the virtual X server did not start" >&2
    exit 1
  fi
}
# True when the output in $log shows only one of the exit-time faults above.
exit_fault() {
  grep -q '^\[  PASSED  \]' "$log" || return 1
  grep -q '^\[  FAILED  \]' "$log" && return 1
  grep -q -e 'ERROR: AddressSanitizer' -e 'runtime error:' "$log" && return 1
  if grep -q 'ERROR: LeakSanitizer: detected' "$log"; then
    # Frames past #0 (the allocator's interceptor): some, and none naming a function ("#1 0x... in name ...").
    grep -E -q '^ *#[1-9][0-9]* 0x[0-9a-f]+ +\(' "$log" && ! grep -E -q '^ *#[1-9][0-9]* 0x[0-9a-f]+ +in ' "$log"
    return
  fi
  grep -q '^Tracer caught signal' "$log" && grep -q 'LeakSanitizer has encountered a fatal error' "$log"
}
for attempt in 1 2 3; do
  start_server
  DISPLAY=:$number "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  if [ "$rc" -ne 0 ] && [ "$attempt" -lt 3 ] && exit_fault; then
    echo "owndisplay.sh: a sanitizer fault at exit after the tests passed; running the program once more" >&2
    continue
  fi
  exit "$rc"
done

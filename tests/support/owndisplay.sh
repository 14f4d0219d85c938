#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own, so that window tests can run side by side without one
# test's focus and pointer events reaching another's window. The server takes the first free display number
# (-displayfd) and ends with the program: killed here, or on its own when its last client goes (-terminate), should
# this script be killed first.
#   owndisplay.sh program [arguments...]
#
# LeakSanitizer's own tracer rarely crashes at a window test's exit, after every test passed, inside its scan of the
# process's memory ("Tracer caught signal 11", then "LeakSanitizer has encountered a fatal error"): that crash, and
# only that one, runs the program once more, leak check included. Any other failure is the test's.
set -u
coproc server { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -terminate 2>/dev/null; }
pid=$server_PID
log=$(mktemp "${TMPDIR:-/tmp}/owndisplay.XXXXXX")
trap 'kill "$pid" 2>/dev/null; rm -f "$log"' EXIT
trap 'exit 143' TERM INT
if ! read -r -t 60 number <&"${server[0]}"; then
  echo "owndisplay.sh: the virtual X server did not start" >&2
  exit 1
fi
for attempt in 1 2; do
  DISPLAY=:$number "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  if [ "$rc" -ne 0 ] && [ "$attempt" -eq 1 ] && grep -q '^Tracer caught signal' "$log" &&
    grep -q 'LeakSanitizer has encountered a fatal error' "$log" && ! grep -q 'ERROR: LeakSanitizer: detected' "$log" &&
    ! grep -q '^\[  FAILED  \]' "$log"; then
    echo "owndisplay.sh: LeakSanitizer's tracer crashed at exit; running the program once more" >&2
    continue
  fi
  exit "$rc"
done

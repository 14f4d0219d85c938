#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own, so that window tests can run side by side without one
# test's focus and pointer events reaching another's window. The server takes the first free display number
# (-displayfd) and ends with the program: killed here, or on its own when its last client goes (-terminate), should
# this script be killed first.
#   owndisplay.sh program [arguments...]
set -u
coproc server { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -terminate 2>/dev/null; }
pid=$server_PID
trap 'kill "$pid" 2>/dev/null' EXIT
trap 'exit 143' TERM INT
if ! read -r -t 60 number <&"${server[0]}"; then
  echo "owndisplay.sh: the virtual X server did not start" >&2
  exit 1
fi
DISPLAY=:$number "$@"

#!/usr/bin/env bash
# The program on a virtual X server of its own that is ended under it, once in a level and once on the loader screen
# (its worker may still load): the program ends within the bound, without waiting on the dead connection and without
# a second signal, with the log saying why, config.json written, and each file the log says it saves present and
# readable.
#   display_lost_test.sh zelt-executable staged-runtime-folder
# The bounds are loose for a program slowed down by the sanitizers on a loaded machine: minutes to start, 20 s to end.
set -u
zelt=$1
runtime=$2
command -v Xvfb >/dev/null 2>&1 || { echo "FAILED: Xvfb is not installed (scripts/packages.txt)" >&2; exit 1; }

# Each case: its name, the program's arguments, the log line after which the server is ended.
cases=(
  "level|--skip-loader --load0-0|Current level: 0"
  "loader screen||Created window rectangle"
)

server=
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  server=
}

run_case() {
  local name=$1 args=$2 ready=$3
  echo "== $name"
  source "$(dirname "$0")/stagedgame.sh" display_lost "$zelt" "$runtime"
  trap 'stop_server; cleanup' EXIT
  coproc xserver { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
  server=$xserver_PID
  local number
  read -r -t 60 number <&"${xserver[0]}" || fail "the virtual X server did not start"

  # shellcheck disable=SC2086
  DISPLAY=:$number ./zelt $args >"$root/out.txt" 2>&1 &
  pid=$!
  wait_for_log "$ready"

  stop_server
  local start
  start=$(date +%s%N)
  wait_for_end 20 "the display went"
  echo "ended $((($(date +%s%N) - start) / 1000000)) ms after the display went, status $status"

  grep -q -e 'ERROR: AddressSanitizer' -e 'runtime error:' "$root/out.txt" && fail "a sanitizer report"
  [ "$status" -eq 1 ] || fail "exit status $status (1 expected)"
  grep -q "The connection to the display was lost" log.txt || fail "the log does not say that the display was lost"
  grep -q "Started saving config.json" log.txt || fail "the configuration was not saved"
  expect_saved_files_readable
  cd / && cleanup
  trap - EXIT
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name args ready <<<"$entry"
  run_case "$name" "$args" "$ready"
done
echo "PASSED"

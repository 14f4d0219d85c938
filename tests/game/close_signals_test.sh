#!/usr/bin/env bash
# The program sent two close signals at once (a shutdown or a logout sends SIGTERM and SIGHUP together), in a level
# and while a level loads: one request, so it saves its files and ends cleanly as on one signal. It runs on SDL's
# offscreen driver: the signals do not depend on the display.
#   close_signals_test.sh zelt-executable staged-runtime-folder
# The bounds are loose for a program slowed down by the sanitizers on a loaded machine: minutes to start, 30 s to end.
set -u
zelt=$1
runtime=$2
here=$(cd "$(dirname "$0")" && pwd)

# Each case: its name, the program's arguments, the log line after which the signals go, the seconds waited after
# it, the signals in the order sent. The level's load starts with the look-up of its chapter's resource list, which
# has no list of its own for the resolution.
cases=(
  "SIGTERM and SIGHUP in a level|--skip-loader --load0-0|Current level: 0|0|TERM HUP"
  "two SIGTERMs in a level|--skip-loader --load0-0|Current level: 0|0|TERM TERM"
  "SIGTERM and SIGHUP 0.3 s into a level's load|--skip-loader --load0-0|chapter1.json does not exist|0.3|TERM HUP"
)

run_case() {
  local name=$1 args=$2 ready=$3 wait=$4 signals=$5
  echo "== $name"
  source "$here/stagedgame.sh" close_signals "$zelt" "$runtime"

  # shellcheck disable=SC2086
  SDL_VIDEODRIVER=offscreen ./zelt $args >"$root/out.txt" 2>&1 &
  pid=$!
  wait_for_log "$ready"
  sleep "$wait"

  local signal
  for signal in $signals; do
    kill -s "$signal" "$pid"
  done
  wait_for_end 30 "the signals"
  echo "status $status"

  expect_clean_end
  grep -q "Leaving Game::run()" log.txt || fail "the main loop was not left"
  local file
  for file in config.json highscores.json progressstatus.json; do
    grep -q "Started saving $file" log.txt || fail "$file was not saved"
  done
  expect_saved_files_readable
  cd / && cleanup
  trap - EXIT
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name args ready wait signals <<<"$entry"
  run_case "$name" "$args" "$ready" "$wait" "$signals"
done
echo "PASSED"

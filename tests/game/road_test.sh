#!/usr/bin/env bash
# The program itself on a copy of the staged game, on the X display it is given: the loader screen with its worker
# and the start-up scripts, the title, "New game" chosen with the shoot key, the first level built by the level
# transition's threads, a few seconds of play, then SIGTERM. Fails on any sanitizer report in the program's output
# (ThreadSanitizer's warnings above all: the build with it is where this test runs), on an exit status other than 0,
# and when a step is not reached within its bound.
#   road_test.sh zelt-executable staged-runtime-folder
# Keys reach the window through the X server's test extension (xdotool). The bounds are loose for a program slowed
# down many times by the sanitizer on a loaded machine.
set -u
zelt=$1
runtime=$2

command -v xdotool >/dev/null 2>&1 || { echo "FAILED: xdotool is not installed (scripts/packages.txt)" >&2; exit 1; }
source "$(dirname "$0")/stagedgame.sh" road "$zelt" "$runtime"

# Waits up to $1 seconds for the pattern $2 in the game's log, running "$3" (if any) every two seconds meanwhile.
wait_for_log() {
  local bound=$1 pattern=$2 step=${3:-} waited=0
  until grep -q "$pattern" log.txt 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its log said \"$pattern\""
    [ "$waited" -ge "$bound" ] && fail "no \"$pattern\" in the log within $bound s"
    [ -n "$step" ] && $step
    sleep 2
    waited=$((waited + 2))
  done
}
shoot() { xdotool key z 2>/dev/null; }

# The story counts as watched, so that "New game" leads straight to the first level.
echo '{"valid":false,"has_played_story":true}' >"$bin/progressstatus.json"

./zelt >"$root/out.txt" 2>&1 &
pid=$!

wait_for_log 600 "Entering Game::run()"
# The title takes the key once its menu is up; until then (and on the screen before the act) it changes nothing.
wait_for_log 600 "Current level: 0" shoot
# The level plays for a while: its transition's threads wind down and the level's own steps run.
sleep 5
kill -0 "$pid" 2>/dev/null || fail "the game ended on its own"

terminate_game 60

grep -q -e 'WARNING: ThreadSanitizer' -e 'ERROR: AddressSanitizer' -e 'runtime error:' "$root/out.txt" &&
  fail "a sanitizer report"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "Leaving Game::run()" log.txt || fail "the main loop was not left"
grep -q "Started saving progressstatus.json" log.txt || fail "the game was not saved"
echo "PASSED"

#!/usr/bin/env bash
# The program without a display (SDL's offscreen driver) on a copy of the staged game: it reaches the title, its
# memory stays flat while frames run (a driver that is never handed its frames piles them up), and on SIGTERM it
# ends at once, saves, and exits cleanly.
#   offscreen_sigterm_test.sh zelt-executable staged-runtime-folder max-growth-MB
# The bounds are loose for a loaded machine: minutes to reach the title, 30 s to end.
set -u
zelt=$1
runtime=$2
max_growth_mb=$3

source "$(dirname "$0")/stagedgame.sh" offscreen_sigterm "$zelt" "$runtime"
rss_mb() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null; }

SDL_VIDEODRIVER=offscreen ./zelt --skip-loader >"$root/out.txt" 2>&1 &
pid=$!

# The main loop runs once the log says so.
for _ in $(seq 1 600); do
  grep -q "Entering Game::run()" log.txt 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its main loop"
  sleep 0.5
done
grep -q "Entering Game::run()" log.txt 2>/dev/null || fail "the main loop did not start within 5 minutes"

sleep 3
before=$(rss_mb)
sleep 10
after=$(rss_mb)
kill -0 "$pid" 2>/dev/null || fail "the game ended on its own"
echo "resident memory ${before} MB, 10 s later ${after} MB"
[ $((after - before)) -le "$max_growth_mb" ] ||
  fail "resident memory grew by $((after - before)) MB in 10 s (at most $max_growth_mb)"

start=$(date +%s%N)
terminate_game 30
echo "ended $(((($(date +%s%N) - start)) / 1000000)) ms after SIGTERM, status $status"

grep -q -e 'ERROR: AddressSanitizer' -e 'runtime error:' "$root/out.txt" && fail "a sanitizer report"
if grep -q 'ERROR: LeakSanitizer: detected' "$root/out.txt"; then
  # The software driver's modules are unloaded before the leak check: their blocks' stacks name no function past
  # the allocator (tests/support/owndisplay.sh). A stack that names one is the program's.
  grep -E -q '^ *#[1-9][0-9]* 0x[0-9a-f]+ +in ' "$root/out.txt" && fail "a leak report"
  [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || fail "exit status $status"
else
  [ "$status" -eq 0 ] || fail "exit status $status"
fi
grep -q "Leaving Game::run()" log.txt || fail "the main loop was not left"
grep -q "Started saving config.json" log.txt || fail "the configuration was not saved"
[ -f config.json ] || fail "no config.json"
grep -E -q '\[(ERROR|CRITICAL|FATAL)\]' log.txt && fail "errors in the log: $(grep -E '\[(ERROR|CRITICAL|FATAL)\]' log.txt)"
echo "PASSED"

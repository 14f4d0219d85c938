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
wait_for_log "Entering Game::run()"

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

expect_clean_end
grep -q "Leaving Game::run()" log.txt || fail "the main loop was not left"
grep -q "Started saving config.json" log.txt || fail "the configuration was not saved"
[ -f config.json ] || fail "no config.json"
grep -E -q '\[(ERROR|CRITICAL|FATAL)\]' log.txt && fail "errors in the log: $(grep -E '\[(ERROR|CRITICAL|FATAL)\]' log.txt)"
echo "PASSED"

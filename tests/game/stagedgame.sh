# Sourced by the tests that run the game program on a copy of the staged runtime folder:
#   source stagedgame.sh name zelt-executable staged-runtime-folder
# makes a folder of its own ($root, removed at exit, the program in $pid killed if it still runs), stages the game
# in it and enters the executable's folder ($bin). fail prints its words and the end of the program's output
# ($root/out.txt), then exits 1; terminate_game ends the program.
root=$(mktemp -d "${TMPDIR:-/tmp}/zelt_$1.XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
  fi
  rm -rf "$root"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  [ -f "$root/out.txt" ] && tail -n 40 "$root/out.txt" >&2
  exit 1
}

# The staged folders as links (no copy of the data), the files of earlier runs left out: the game writes next to
# its executable.
mkdir -p "$root/game"
cp -al "$3/." "$root/game/" 2>/dev/null || cp -a "$3/." "$root/game/" || fail "cannot copy $3"
bin="$root/game/bin"
rm -f "$bin/zelt" "$bin"/log.txt "$bin"/config.json "$bin"/highscores.json "$bin"/progressstatus.json \
  "$bin"/console_history.txt "$bin"/*.lyr-partial-??????
ln "$2" "$bin/zelt" 2>/dev/null || cp "$2" "$bin/zelt" || fail "cannot copy $2"
cd "$bin" || fail "no folder $bin"

# Waits up to 5 minutes for the log to say $1; fails when the program ends first.
wait_for_log() {
  for _ in $(seq 1 600); do
    grep -q "$1" log.txt 2>/dev/null && return
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its log said \"$1\""
    sleep 0.5
  done
  fail "no \"$1\" in the log within 5 minutes"
}

# Waits up to $1 seconds for the program's end, after what $2 says; sets status to its exit status.
wait_for_end() {
  for _ in $(seq 1 $(($1 * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "still running $1 s after $2"
  wait "$pid"
  status=$?
  pid=
}

# Sends the program SIGTERM and waits up to $1 seconds for its end; sets status to its exit status.
terminate_game() {
  kill -TERM "$pid"
  wait_for_end "$1" SIGTERM
}

# A clean end: no sanitizer report and status 0, or 1 for a leak report none of whose stacks names a function past
# the allocator (the software driver's modules are unloaded before the leak check: tests/support/owndisplay.sh).
expect_clean_end() {
  grep -q -e 'ERROR: AddressSanitizer' -e 'runtime error:' "$root/out.txt" && fail "a sanitizer report"
  if grep -q 'ERROR: LeakSanitizer: detected' "$root/out.txt"; then
    grep -E -q '^ *#[1-9][0-9]* 0x[0-9a-f]+ +in ' "$root/out.txt" && fail "a leak report"
    [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || fail "exit status $status"
  else
    [ "$status" -eq 0 ] || fail "exit status $status (0 expected)"
  fi
}

# Each of the player's JSON files that the log says was saved is there and reads back.
expect_saved_files_readable() {
  local file
  for file in config.json highscores.json progressstatus.json; do
    grep -q "Started saving $file" log.txt || continue
    [ -f "$file" ] || fail "no $file although the log says it was saved"
    python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$file" || fail "$file cannot be read back"
  done
}

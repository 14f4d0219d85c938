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

# Sends the program SIGTERM and waits up to $1 seconds for its end; sets status to its exit status.
terminate_game() {
  kill -TERM "$pid"
  for _ in $(seq 1 $(($1 * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "still running $1 s after SIGTERM"
  wait "$pid"
  status=$?
  pid=
}

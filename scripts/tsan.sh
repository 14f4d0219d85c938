#!/usr/bin/env bash
# Builds the tests labelled "threaded" with ThreadSanitizer in build/tsan and runs them.
# Not part of ./test.sh: run it after changing code that threads share.
# LYR_JOBS: parallel compiles (default: every core); LYR_TEST_JOBS: tests run at once (default 2; each window test
# has a display of its own).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${LYR_TSAN_BUILD:-build/tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLYR_TSAN=ON -DLYR_SANITIZE=OFF -DLYR_BENCHMARKS=OFF >/dev/null
# Each test's program is the first element of its command that is not a wrapper script (owndisplay.sh); several
# tests may run one program (a "_gl21" rerun, a program split by test filters), which is built once. ctest leaves out
# the command of a program not built yet: that one is read from the add_test line CMake wrote for the test.
# The list is made into a variable first: a failure of ctest or of the Python stops the script (set -e and pipefail
# see the exit status of a command substitution, never that of a process substitution).
listed=$(ctest --test-dir "$build" -L threaded --show-only=json-v1 | python3 -c '
import json, os, re, shlex, sys
written = {}
for folder, _, files in os.walk(sys.argv[1]):
    if "CTestTestfile.cmake" in files:
        with open(os.path.join(folder, "CTestTestfile.cmake")) as f:
            for name, command in re.findall(r"^add_test\(\[=\[(.*?)\]=\] (.*)\)$", f.read(), re.M):
                written[name] = shlex.split(command)
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or written.get(test["name"], [])
    programs = [part for part in command if not part.endswith(".sh")]
    if not programs:
        sys.exit("tsan.sh: no program found for the test " + test["name"])
    print(os.path.basename(programs[0]))
' "$build" | sort -u)
mapfile -t targets <<<"$listed"
if [ -z "$listed" ]; then
  echo "tsan.sh: no test is labelled threaded" >&2
  exit 1
fi
cmake --build "$build" -j"${LYR_JOBS:-$(nproc)}" --target "${targets[@]}"
export LYR_NONINTERACTIVE=1
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" -L threaded --output-on-failure --timeout 600 -j"${LYR_TEST_JOBS:-2}"

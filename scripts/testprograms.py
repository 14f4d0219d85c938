#!/usr/bin/env python3
"""The program each ctest test of a build folder runs, and the "threaded" label by program.

  testprograms.py threaded BUILD   prints each program that a test labelled "threaded" runs, once, sorted
  testprograms.py check BUILD      fails when a program is run by tests labelled "threaded" and by tests not so
                                   labelled (a "_gl21" rerun or a filtered run of a program labelled unlike the rest),
                                   or when a test's label and its LYR_TEST_THREADED=1 setting disagree (a label set
                                   without lyr_label_threaded): that setting is how a test program knows it may start
                                   threads of its own (tests/support/threadwatch.cpp)

A test's program is the first element of its command that is not a wrapper script (owndisplay.sh, a test's own
.sh); several tests may run one program (a "_gl21" rerun, a program split by test filters). ctest leaves out the
command of a program not built yet: that one is read from the add_test line CMake wrote for the test.
"""
import json
import os
import re
import shlex
import subprocess
import sys


def written_commands(build):
    written = {}
    for folder, _, files in os.walk(build):
        if "CTestTestfile.cmake" in files:
            with open(os.path.join(folder, "CTestTestfile.cmake")) as f:
                for name, command in re.findall(r"^add_test\(\[=\[(.*?)\]=\] (.*)\)$", f.read(), re.M):
                    written[name] = shlex.split(command)
    return written


def tests_and_programs(build):
    """(test name, program, labelled threaded) for every test of the build."""
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                             stdout=subprocess.PIPE, text=True).stdout
    written = written_commands(build)
    found = []
    for test in json.loads(listing)["tests"]:
        command = test.get("command") or written.get(test["name"], [])
        programs = [part for part in command if not part.endswith(".sh")]
        if not programs:
            sys.exit("testprograms.py: no program found for the test " + test["name"])
        properties = {prop["name"]: prop["value"] for prop in test.get("properties", [])}
        labelled = "threaded" in properties.get("LABELS", [])
        told = "LYR_TEST_THREADED=1" in properties.get("ENVIRONMENT", [])
        if labelled != told:
            sys.exit(f"testprograms.py: the test {test['name']} is {'' if labelled else 'not '}labelled threaded but "
                     f"its environment {'lacks' if labelled else 'holds'} LYR_TEST_THREADED=1: use lyr_label_threaded")
        found.append((test["name"], os.path.basename(programs[0]), labelled))
    return found


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("threaded", "check"):
        sys.exit("usage: testprograms.py threaded|check BUILD")
    found = tests_and_programs(sys.argv[2])
    if sys.argv[1] == "threaded":
        for program in sorted({program for _, program, threaded in found if threaded}):
            print(program)
        return
    by_program = {}
    for name, program, threaded in found:
        by_program.setdefault(program, {True: [], False: []})[threaded].append(name)
    mixed = [(program, tests) for program, tests in sorted(by_program.items()) if tests[True] and tests[False]]
    for program, tests in mixed:
        print(f"{program}: labelled threaded in {', '.join(tests[True])} but not in {', '.join(tests[False])}")
    if mixed:
        sys.exit(1)
    print(f"{len(by_program)} programs, each labelled alike in all its tests")


if __name__ == "__main__":
    main()

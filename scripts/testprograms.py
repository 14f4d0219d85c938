#!/usr/bin/env python3
"""The program each ctest test of a build folder runs, and the "threaded" label by program.

  testprograms.py threaded BUILD   prints each program that a test labelled "threaded" runs, once, sorted
  testprograms.py check BUILD      fails when a test's "threaded" label disagrees with its program: a labelled test
                                   whose program was not built labelled (a label set without lyr_label_threaded), or
                                   an unlabelled test of a program built labelled (a "_gl21" rerun or a filtered run
                                   left out). lyr_label_threaded builds a labelled program with a source that tells
                                   its thread watch (tests/support/threadwatch.cpp) and lists it in the build folder's
                                   threadedprograms.txt

A test's program is the first element of its command that is not a wrapper: a script (owndisplay.sh, a test's own
.sh) or env with its settings; several tests may run one program (a "_gl21" rerun, a program split by test filters,
a run by hand). ctest leaves out the command of a program not built yet: that one is read from the add_test line
CMake wrote for the test.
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
        program = program_of(command)
        if program is None:
            sys.exit("testprograms.py: no program found for the test " + test["name"])
        properties = {prop["name"]: prop["value"] for prop in test.get("properties", [])}
        labelled = "threaded" in properties.get("LABELS", [])
        found.append((test["name"], os.path.basename(program), labelled))
    return found


def program_of(command):
    """The first element of a command that is not a script or env with its settings (-u NAME, NAME=value)."""
    parts = list(command)
    while parts:
        part = parts.pop(0)
        if part.endswith(".sh"):
            continue
        if os.path.basename(part) == "env":
            while parts and (parts[0].startswith("-") or "=" in parts[0]):
                if parts.pop(0) == "-u" and parts:
                    parts.pop(0)
            continue
        return part
    return None


def built_labelled(build):
    """The file names of the programs lyr_label_threaded built knowing their label."""
    try:
        with open(os.path.join(build, "threadedprograms.txt")) as f:
            return {line.strip() for line in f if line.strip()}
    except FileNotFoundError:
        return set()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("threaded", "check"):
        sys.exit("usage: testprograms.py threaded|check BUILD")
    found = tests_and_programs(sys.argv[2])
    if sys.argv[1] == "threaded":
        for program in sorted({program for _, program, threaded in found if threaded}):
            print(program)
        return
    known = built_labelled(sys.argv[2])
    wrong = []
    for name, program, threaded in found:
        if threaded and program not in known:
            wrong.append(f"{name}: labelled threaded, but its program {program} was not built so: use lyr_label_threaded")
        elif not threaded and program in known:
            wrong.append(f"{name}: not labelled threaded, but its program {program} was built so: label this test "
                         f"with lyr_label_threaded too")
    for line in wrong:
        print(line)
    if wrong:
        sys.exit(1)
    print(f"{len({program for _, program, _ in found})} programs, each labelled as its tests are")

if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints where the time of a build and test run went, by phase and by target.

    scripts/ci-phases.py BUILD_DIR|NINJA_LOG [--build-dir DIR] [--cpu-log FILE] [--steps-log FILE] [--top N]

The build's .ninja_log gives every build step with its wall time (--build-dir: the build folder the log's absolute
paths start with, when the log was copied elsewhere). --cpu-log (written by the launcher of
scripts/measure-ci.sh) gives the CPU time (user+sys) of every compile and link step; steps it does not cover (archives,
content staging, the fuzz targets compiled apart with clang) are counted by their wall time, marked "wall". --steps-log
gives the CPU and wall time of the configure, build and test commands. Without --cpu-log every step counts by its wall
time, which on a build with no more jobs than cores is close to its CPU time.
"""
import argparse
import collections
import os
import re
import sys

ENGINE = ("third_party/", "src/", "jsglue/", "plugins/")
GAME = ("game/", "widgets/", "sfx/", "utils/")

PHASES = [
    ("content", "content staging"),
    ("engine", "compiling the engine"),
    ("game", "compiling the game"),
    ("tests", "compiling the tests"),
    ("pch", "precompiled headers"),
    ("archives", "archiving libraries"),
    ("link-tests", "linking the tests"),
    ("link-game", "linking the game"),
    ("bench", "benchmarks (compile and link)"),
    ("fuzz", "fuzz targets"),
    ("other", "other build steps"),
]


def relative(path, build):
    build = os.path.abspath(build) + "/"
    return path[len(build):] if path.startswith(build) else path


def phase_of(out):
    """The phase a build output belongs to."""
    if out.startswith("content/") or out.startswith("runtime/bin/resources/"):
        return "content"
    if "_fuzz" in out or out.startswith("tests/fuzz/"):
        return "fuzz"
    if out.endswith(".gch") or "cmake_pch" in out:
        return "pch"
    if out.startswith("bench/"):
        return "bench"
    if out.endswith(".a"):
        return "archives"
    if out.endswith(".o"):
        if out.startswith("tests/"):
            return "tests"
        if out.startswith(GAME) or out.startswith("runtime/"):
            return "game"
        if out.startswith(ENGINE):
            return "engine"
        return "other"
    if out.startswith("tests/"):
        return "link-tests"
    if out.startswith("runtime/bin/") or out.startswith(GAME):
        return "link-game"
    return "other"


def target_of(out):
    """The CMake target a build output belongs to (objects: the folder name before ".dir")."""
    m = re.search(r"([^/]+)/CMakeFiles/([^/]+)\.dir/", out)
    if m:
        return m.group(2)
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", out)
    if m:
        return m.group(1)
    name = os.path.basename(out)
    if name.endswith(".a") and name.startswith("lib"):
        return name[3:-2]
    if out.startswith("content/") or out.startswith("runtime/bin/resources/"):
        return "zelt_content"
    return name


def read_ninja_log(log, build):
    steps = {}
    with open(log) as f:
        for line in f:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 5:
                continue
            start, end, out = int(parts[0]), int(parts[1]), relative(parts[3], build)
            # One command with several outputs appears once per output: keep it once.
            steps[(start, end, parts[4])] = (out, (end - start) / 1000.0)
    return list(steps.values())


def read_cpu_log(path, build):
    cpu = {}
    if not path or not os.path.exists(path):
        return cpu
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 4:
                continue
            user_sys, _wall, out = float(parts[0]), float(parts[1]), relative(parts[3], build)
            cpu[out] = cpu.get(out, 0.0) + user_sys
    return cpu


def read_steps_log(path):
    steps = []
    if not path or not os.path.exists(path):
        return steps
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3:
                steps.append((parts[0], float(parts[1]), float(parts[2])))
    return steps


def minutes(seconds):
    return "%6.2f" % (seconds / 60.0)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("log")
    p.add_argument("--build-dir")
    p.add_argument("--cpu-log")
    p.add_argument("--steps-log")
    p.add_argument("--top", type=int, default=15)
    args = p.parse_args()

    log = os.path.join(args.log, ".ninja_log") if os.path.isdir(args.log) else args.log
    build = args.build_dir or os.path.dirname(os.path.abspath(log))
    steps = read_ninja_log(log, build)
    cpu = read_cpu_log(args.cpu_log, build)
    commands = read_steps_log(args.steps_log)

    phase_cpu = collections.Counter()
    phase_wall_only = collections.Counter()
    phase_count = collections.Counter()
    target_cpu = collections.Counter()
    for out, wall in steps:
        phase = phase_of(out)
        seconds = cpu.get(out)
        if seconds is None:
            seconds = wall
            phase_wall_only[phase] += 1
        phase_cpu[phase] += seconds
        phase_count[phase] += 1
        target_cpu[target_of(out)] += seconds

    print("%-34s %8s %7s" % ("phase", "CPU min", "steps"))
    for name, label in (("configure", "configure"),):
        for kind, c, w in commands:
            if kind == name:
                print("%-34s %8s %7s" % (label, minutes(c), ""))
    build_total = sum(c for kind, c, _ in commands if kind == "build")
    counted = 0.0
    for key, label in PHASES:
        if not phase_count[key]:
            continue
        mark = " (wall)" if phase_wall_only[key] == phase_count[key] and cpu else ""
        print("%-34s %8s %7d%s" % (label, minutes(phase_cpu[key]), phase_count[key], mark))
        counted += phase_cpu[key]
    if build_total:
        print("%-34s %8s" % ("build, not in a step (ninja, ccache)", minutes(max(0.0, build_total - counted))))
        print("%-34s %8s" % ("build, total", minutes(build_total)))
    for kind, c, w in commands:
        if kind == "test":
            print("%-34s %8s %7s   wall %s min" % ("test run", minutes(c), "", minutes(w).strip()))
    for kind, c, w in commands:
        if kind == "total":
            print("%-34s %8s %7s   wall %s min" % ("whole run", minutes(c), "", minutes(w).strip()))

    print()
    print("costliest targets (CPU min, compile + link)")
    for target, seconds in target_cpu.most_common(args.top):
        print("  %-40s %s" % (target, minutes(seconds)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

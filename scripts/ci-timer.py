#!/usr/bin/env python3
"""Runs a command and appends its CPU time (user+sys) and wall time to a log (used by scripts/measure-ci.sh).

    ci-timer.py LOG LABEL command...      appends "LABEL<TAB>cpu seconds<TAB>wall seconds"
    ci-timer.py --step LOG command...     appends "cpu<TAB>wall<TAB>step<TAB>output" (output: the argument after -o)

The CPU time is that of every process the command started, including those that outlive it (mold finishes its work
in a forked child): the timer adopts them and waits for them, a minute at most. The wall time ends with the command.
"""
import ctypes
import os
import resource
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36


def main():
    args = sys.argv[1:]
    step = args[0] == "--step"
    if step:
        log, label, cmd = args[1], "", args[2:]
    else:
        log, label, cmd = args[0], args[1], args[2:]
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    start = time.monotonic()
    rc = subprocess.call(cmd)
    wall = time.monotonic() - start
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        try:
            if os.waitpid(-1, os.WNOHANG) == (0, 0):
                time.sleep(0.01)
        except ChildProcessError:
            break
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = usage.ru_utime + usage.ru_stime
    with open(log, "a") as f:
        if step:
            out = cmd[cmd.index("-o") + 1] if "-o" in cmd[:-1] else "?"
            f.write("%.3f\t%.3f\tstep\t%s\n" % (cpu, wall, os.path.abspath(out)))
        else:
            f.write("%s\t%.3f\t%.3f\n" % (label, cpu, wall))
    return rc if rc >= 0 else 128 - rc


if __name__ == "__main__":
    sys.exit(main())

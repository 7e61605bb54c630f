#!/usr/bin/env python3
"""Times commands in alternation: A B A B ... (one run of each in turn, so
that whatever else the machine does falls on all of them alike), and prints
each one's median wall time with its interquartile range, then for every
command after the first the median of the per-round ratios first / other.

usage: pairs.py [--runs N] [--warmup N] [--prepare CMD] [--shell] -n NAME CMD [-n NAME CMD]...

--prepare runs CMD (with /bin/sh) before every timed run, untimed;
--shell runs each command with /bin/sh -c (for redirections and globs),
otherwise a command is split into words and run directly.
"""
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import time


NULL = os.open(os.devnull, os.O_WRONLY)


def spawn_and_wait(argv):
    """Wall time in seconds of one run of argv (posix_spawn, as light a
    start as a shell's), its output to /dev/null."""
    actions = [(os.POSIX_SPAWN_DUP2, NULL, 1), (os.POSIX_SPAWN_DUP2, NULL, 2)]
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    os.waitpid(pid, 0)
    return (time.perf_counter_ns() - start) / 1e9


def main(args):
    runs, warmup, prepare, shell = 200, 10, None, False
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--runs":
            runs = int(args.pop(0))
        elif option == "--warmup":
            warmup = int(args.pop(0))
        elif option == "--prepare":
            prepare = args.pop(0)
        elif option == "--shell":
            shell = True
        else:
            sys.exit(f"unknown option {option}")
    if len(args) < 6 or len(args) % 3 or any(a != "-n" for a in args[0::3]):
        sys.exit(__doc__)
    names = args[1::3]
    commands = [["/bin/sh", "-c", c] if shell else shlex.split(c) for c in args[2::3]]
    for command in commands:
        command[0] = shutil.which(command[0]) or command[0]
    times = [[] for _ in commands]
    for round_ in range(warmup + runs):
        for i, command in enumerate(commands):
            if prepare:
                subprocess.run(["/bin/sh", "-c", prepare], check=True)
            t = spawn_and_wait(command)
            if round_ >= warmup:
                times[i].append(t)
    for name, t in zip(names, times):
        q = statistics.quantiles(t, n=4)
        print(f"    {name:<14} median {statistics.median(t) * 1e3:8.3f} ms   "
              f"IQR {q[0] * 1e3:.3f}-{q[2] * 1e3:.3f} ms")
    for name, t in zip(names[1:], times[1:]):
        ratios = [a / b for a, b in zip(times[0], t)]
        print(f"    ratio {names[0]} / {name}: median of pairs {statistics.median(ratios):.3f}"
              f" (of medians {statistics.median(times[0]) / statistics.median(t):.3f})")


if __name__ == "__main__":
    main(sys.argv[1:])

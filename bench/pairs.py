#!/usr/bin/env python3
"""Times commands in paired rounds: every round runs each command once, in
an order shuffled afresh for the round (seeded, so a run can be repeated),
so that whatever else the machine does falls on all of them alike and no
command always runs first or right after another. Prints each command's
median wall and CPU time (user + system, of the child) with interquartile
ranges, then for each ratio asked the median of the per-round ratios with
their interquartile range, wall and CPU.

usage: pairs.py [--runs N] [--warmup N] [--seed N] [--prepare CMD] [--shell]
                [--ratio A/B]... [--summary FILE [--row TEXT]...]
                -n NAME CMD [-n NAME CMD]...

--ratio A/B reports the per-round ratios of command A to command B (by
name); without it, the first command against each of the others.
--prepare runs CMD (with /bin/sh) before every timed run, untimed.
--shell runs each command with /bin/sh -c (for redirections and globs),
otherwise a command is split into words and run directly.
--summary appends a line per ratio to FILE: its label (the k-th --row for
the k-th ratio, else "A / B"), the wall ratio and the CPU ratio as
"median [q1-q3]", separated by tabs.
"""
import os
import random
import shlex
import shutil
import statistics
import subprocess
import sys
import time


NULL = os.open(os.devnull, os.O_WRONLY)


def spawn_and_wait(argv):
    """Wall and CPU time (user + system) in seconds of one run of argv
    (posix_spawn, as light a start as a shell's), its output to /dev/null.
    A command that fails stops the measurement."""
    actions = [(os.POSIX_SPAWN_DUP2, NULL, 1), (os.POSIX_SPAWN_DUP2, NULL, 2)]
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = (time.perf_counter_ns() - start) / 1e9
    if status != 0:
        sys.exit(f"{shlex.join(argv)[:200]} failed ({os.waitstatus_to_exitcode(status)})")
    return wall, usage.ru_utime + usage.ru_stime


def spread(values, scale=1.0, digits=3):
    """'median [q1-q3]' of values times scale."""
    q = statistics.quantiles(values, n=4)
    return (f"{statistics.median(values) * scale:.{digits}f} "
            f"[{q[0] * scale:.{digits}f}\u2013{q[2] * scale:.{digits}f}]")


def main(args):
    runs, warmup, seed, prepare, shell = 200, 10, 1, None, False
    asked, summary, rows = [], None, []
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--runs":
            runs = int(args.pop(0))
        elif option == "--warmup":
            warmup = int(args.pop(0))
        elif option == "--seed":
            seed = int(args.pop(0))
        elif option == "--prepare":
            prepare = args.pop(0)
        elif option == "--shell":
            shell = True
        elif option == "--ratio":
            asked.append(args.pop(0).split("/"))
        elif option == "--summary":
            summary = args.pop(0)
        elif option == "--row":
            rows.append(args.pop(0))
        else:
            sys.exit(f"unknown option {option}")
    if len(args) < 6 or len(args) % 3 or any(a != "-n" for a in args[0::3]) or runs < 2:
        sys.exit(__doc__)
    names = args[1::3]
    if not asked:
        asked = [[names[0], other] for other in names[1:]]
    if any(len(pair) != 2 or pair[0] not in names or pair[1] not in names for pair in asked):
        sys.exit(f"--ratio names two of: {' '.join(names)}")
    commands = [["/bin/sh", "-c", c] if shell else shlex.split(c) for c in args[2::3]]
    for command in commands:
        command[0] = shutil.which(command[0]) or command[0]

    order = random.Random(seed)
    walls = [[] for _ in commands]
    cpus = [[] for _ in commands]
    for round_ in range(warmup + runs):
        indices = list(range(len(commands)))
        order.shuffle(indices)
        for i in indices:
            if prepare:
                subprocess.run(["/bin/sh", "-c", prepare], check=True)
            wall, cpu = spawn_and_wait(commands[i])
            if round_ >= warmup:
                walls[i].append(wall)
                cpus[i].append(cpu)

    print(f"    {runs} rounds after {warmup} of warm-up, each in its own random order (seed {seed})")
    for name, wall, cpu in zip(names, walls, cpus):
        print(f"    {name:<12} wall {spread(wall, 1e3)} ms   cpu {spread(cpu, 1e3)} ms")
    for k, (a, b) in enumerate(asked):
        ia, ib = names.index(a), names.index(b)
        wall = [x / y for x, y in zip(walls[ia], walls[ib])]
        # A CPU time of 0 (a clock too coarse for the run) has no ratio.
        cpu = [x / y for x, y in zip(cpus[ia], cpus[ib]) if y > 0]
        cpu_text = spread(cpu) if len(cpu) >= 2 else "n/a"
        print(f"    {a} / {b}: wall {spread(wall)}   cpu {cpu_text}")
        if summary:
            label = rows[k] if k < len(rows) else f"{a} / {b}"
            with open(summary, "a", encoding="utf-8") as out:
                out.write(f"{label}\t{spread(wall)}\t{cpu_text}\n")


if __name__ == "__main__":
    main(sys.argv[1:])

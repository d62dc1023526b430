#!/usr/bin/env python3
"""Wall time of whole runs, in interleaved rounds: each round runs every command once, so a
change in the machine's load falls on all of them alike. Prints each command's median and
quartiles, and its median as a ratio to the first command's.

usage: rounds.py [--rounds N] [--warmup N] -- 'CMD ARGS...' ['CMD ARGS...' ...]
Commands are split as a shell would split them but run without one; their output is
discarded.
"""
import shlex, statistics, subprocess, sys, time


def run(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - start) * 1000


def main():
    args = sys.argv[1:]
    rounds, warmup = 11, 2
    while args and args[0] in ("--rounds", "--warmup"):
        if args[0] == "--rounds":
            rounds = int(args[1])
        else:
            warmup = int(args[1])
        args = args[2:]
    if args[:1] == ["--"]:
        args = args[1:]
    commands = [shlex.split(c) for c in args]
    for _ in range(warmup):
        for argv in commands:
            run(argv)
    times = [[] for _ in commands]
    for _ in range(rounds):
        for i, argv in enumerate(commands):
            times[i].append(run(argv))
    base = statistics.median(times[0])
    for command, t in zip(args, times):
        q = statistics.quantiles(t, n=4) if len(t) > 1 else [t[0], t[0], t[0]]
        m = statistics.median(t)
        print(f"{m:9.1f} ms  (quartiles {q[0]:.1f} .. {q[2]:.1f})  {m / base:5.2f}  {command}")


main()

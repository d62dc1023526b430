#!/usr/bin/env python3
"""Time from start to the first byte of output, for each command, in interleaved rounds.

usage: first_result.py [--rounds N] -- 'CMD ARGS...' ['CMD ARGS...' ...]
Prints each command's median and quartiles in milliseconds; the command is stopped once its
first byte came (its output goes to a pipe, as to another program).
"""
import os, shlex, signal, statistics, subprocess, sys, time


def first_byte(argv):
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    os.read(child.stdout.fileno(), 1)
    took = time.perf_counter() - start
    child.send_signal(signal.SIGKILL)
    child.wait()
    child.stdout.close()
    return took * 1000


def main():
    args = sys.argv[1:]
    rounds = 31
    if args[:1] == ["--rounds"]:
        rounds, args = int(args[1]), args[2:]
    if args[:1] == ["--"]:
        args = args[1:]
    commands = [shlex.split(c) for c in args]
    times = [[] for _ in commands]
    for _ in range(3):  # warm the caches
        for argv in commands:
            first_byte(argv)
    for _ in range(rounds):
        for i, argv in enumerate(commands):
            times[i].append(first_byte(argv))
    for command, t in zip(args, times):
        q = statistics.quantiles(t, n=4) if len(t) > 1 else [t[0], t[0], t[0]]
        print(f"{statistics.median(t):7.1f} ms  (quartiles {q[0]:.1f} .. {q[2]:.1f})  {command}")


main()

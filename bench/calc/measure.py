#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whole-process time and peak memory of vorla-calc commands, builds side by side.

Runs every command of every build in turn (A1 B1 A2 B2 ... for each round,
after one unmeasured warm-up each) in an empty working directory, and reports
per command and build the medians of wall time (spawn to exit), processor
time (user + system, from wait4) and peak resident set, the shared libraries
the dynamic loader maps (LD_TRACE_LOADED_OBJECTS, as ldd), and each build's
median ratio to the first build over the paired runs.

  measure.py --runs 21 --build NAME=PATH/vorla-calc ... \
             --command 'params 2010-06-01' --command 'fit {png24}' --png24 FILE

A command whose words name {png24} runs only on builds that have `fit`
(those whose --help lists it).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(cmd, cwd):
    start = time.monotonic_ns()
    proc = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic_ns() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{' '.join(cmd)} ended with {code}")
    return {"wall_ms": wall / 1e6,
            "cpu_ms": (usage.ru_utime + usage.ru_stime) * 1e3,
            "rss_mib": usage.ru_maxrss / 1024.0}


def library_count(cmd, cwd):
    env = dict(os.environ, LD_TRACE_LOADED_OBJECTS="1")
    out = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True).stdout
    return sum(1 for line in out.splitlines() if "=>" in line or line.strip().startswith("/"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--build", action="append", required=True, help="NAME=PATH")
    parser.add_argument("--command", action="append", required=True)
    parser.add_argument("--png24", default="")
    args = parser.parse_args()

    builds = [b.split("=", 1) for b in args.build]
    with tempfile.TemporaryDirectory() as cwd:
        for command in args.command:
            words = [w.replace("{png24}", os.path.abspath(args.png24)) for w in command.split()]
            names, cmds = [], []
            for name, path in builds:
                if "{png24}" in command:
                    help_text = subprocess.run([path, "--help"], capture_output=True,
                                               text=True).stdout
                    if "\n  fit IMAGE" not in help_text:
                        continue
                names.append(name)
                cmds.append([os.path.abspath(path)] + words)
            for cmd in cmds:
                run_once(cmd, cwd)  # warm-up
            samples = {n: [] for n in names}
            for _ in range(args.runs):
                for name, cmd in zip(names, cmds):
                    samples[name].append(run_once(cmd, cwd))
            print(f"\n{command}  ({args.runs} runs each, medians)")
            print(f"{'build':<14}{'wall ms':>10}{'cpu ms':>10}{'peak MiB':>10}{'libs':>6}"
                  f"{'wall ratio':>12}{'cpu ratio':>11}{'mem ratio':>11}")
            first = names[0]
            for name, cmd in zip(names, cmds):
                s = samples[name]
                med = {k: statistics.median(r[k] for r in s) for k in s[0]}
                ratio = {k: statistics.median(a[k] / b[k] for a, b in zip(s, samples[first]))
                         for k in s[0]}
                print(f"{name:<14}{med['wall_ms']:>10.1f}{med['cpu_ms']:>10.1f}"
                      f"{med['rss_mib']:>10.1f}{library_count(cmd, cwd):>6}"
                      f"{ratio['wall_ms']:>12.2f}{ratio['cpu_ms']:>11.2f}{ratio['rss_mib']:>11.2f}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up of the program against a bare Qt window.

Runs the probes alternately (A B C A B C ...), each in a fresh process that
ends right after its window's first paint, and reports per platform the
medians of the wall time and the CPU time from spawn to the end of the first
paint, the same two to the exit of the process (tear-down included) and the
peak resident set, with the ratio program / bare window. The third
probe is the bare window with one line of text (--caption): any window that
shows text loads the font database, which the empty bare window never does.

  measure.py --probe PATH --bare PATH [--runs 15] [--platform offscreen --platform xcb]

Peak memory and CPU time to exit come from wait4() of each child, so nothing
of this script or of the X server is counted; the probe writes the monotonic
clock and its own CPU time at the end of the first paint.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(cmd, env, cwd):
    start = time.monotonic_ns()  # CLOCK_MONOTONIC, as the probe's stamp
    proc = subprocess.Popen(cmd, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic_ns() - start
    proc.stdout.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"{' '.join(cmd)} ended with {proc.returncode}")
    stamp = [line.split() for line in out.decode().splitlines()
             if line.startswith("first-paint ")]
    if len(stamp) != 1:
        sys.exit(f"{' '.join(cmd)} wrote no first-paint line")
    painted_ns, paint_cpu_ns = int(stamp[0][1]), int(stamp[0][2])
    return {"paint_wall_ms": (painted_ns - start) / 1e6,
            "paint_cpu_ms": paint_cpu_ns / 1e6,
            "wall_ms": wall / 1e6,
            "cpu_ms": (usage.ru_utime + usage.ru_stime) * 1e3,
            "rss_mib": usage.ru_maxrss / 1024.0}


class Xvfb:
    """A private virtual display for the xcb runs."""

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()


def measure(platform, display, probes, runs, cwd):
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = platform
    if display:
        env["DISPLAY"] = display
    results = {name: [] for name, _ in probes}
    for _, cmd in probes:  # warm the page cache and the font cache
        run_once(cmd, env, cwd)
    for _ in range(runs):
        for name, cmd in probes:
            results[name].append(run_once(cmd, env, cwd))
    return results


def median(samples, key):
    return statistics.median(s[key] for s in samples)


def report(platform, results, runs):
    ours, bare, text = results["vorla"], results["bare"], results["text"]
    print(f"\n{platform}: {runs} alternating runs each, medians")
    print(f"  {'':28}{'program':>9}{'bare Qt':>9}{'ratio':>7}{'bare+text':>11}{'ratio':>7}")
    rows = [(k, label, lambda s, k=k: median(s, k)) for k, label in
            (("paint_wall_ms", "wall to first paint, ms"),
             ("paint_cpu_ms", "CPU to first paint, ms"),
             ("wall_ms", "wall time to exit, ms"), ("cpu_ms", "CPU time to exit, ms"),
             ("rss_mib", "peak RSS, MiB"))]
    rows.append(("", "fastest to first paint, ms",
                 lambda s: min(x["paint_wall_ms"] for x in s)))
    for _, label, f in rows:
        a, b, c = f(ours), f(bare), f(text)
        print(f"  {label:28}{a:9.1f}{b:9.1f}{a / b:7.2f}{c:11.1f}{a / c:7.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--probe", required=True, help="the program's start-up probe")
    parser.add_argument("--bare", required=True, help="the bare Qt window")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--platform", action="append",
                        help="offscreen, xcb (default: offscreen, and xcb when Xvfb exists)")
    args = parser.parse_args()

    platforms = args.platform or (["offscreen", "xcb"] if shutil.which("Xvfb") else
                                  ["offscreen"])
    bare = os.path.abspath(args.bare)
    probes = [("vorla", [os.path.abspath(args.probe)]), ("bare", [bare]),
              ("text", [bare, "--caption"])]
    print(f"cores: {os.cpu_count()}, load average: "
          + " ".join(f"{x:.2f}" for x in os.getloadavg()))
    # An empty working directory: no settings file, no year files.
    with tempfile.TemporaryDirectory(prefix="vorla-startup-") as cwd:
        for platform in platforms:
            if platform == "xcb":
                with Xvfb() as x:
                    results = measure(platform, x.display, probes, args.runs, cwd)
            else:
                results = measure(platform, None, probes, args.runs, cwd)
            report(platform, results, args.runs)
        if os.listdir(cwd):
            print("note: the probes left files in the working directory:", os.listdir(cwd))
    print("load average after: " + " ".join(f"{x:.2f}" for x in os.getloadavg()))


if __name__ == "__main__":
    main()

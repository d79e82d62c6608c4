#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Disk-finding accuracy: `vorla-calc fit` on synthetic images of known disk.

Generates the images with vorla_gen_solar_images (truth.csv beside them),
runs `vorla-calc fit IMAGE` on each, and compares the fitted centre and
radius with the truth. Prints a Markdown table by kind of image: count,
median and worst centre error (distance, px) and radius error (absolute,
px), and whether the goal (median <= 0.1 px, worst <= 0.5 px) is met; then
the worst images. Writes every image's figures to WORK/errors.csv.

Run it through bench/disk_accuracy/run.sh, which builds both programs.
Python 3 standard library only.
"""

import argparse
import csv
import io
import math
import os
import statistics
import subprocess
import sys
import time

GOAL_MEDIAN_PX = 0.1
GOAL_WORST_PX = 0.5


def read_truth(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def run_fit(calc, image, timeout):
    """Returns (row dict or None, message)."""
    try:
        done = subprocess.run([calc, "fit", image], capture_output=True, text=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "timed out after %g s" % timeout
    if done.returncode != 0:
        message = (done.stderr.strip().splitlines() or ["no message"])[-1]
        return None, "exit %d: %s" % (done.returncode, message)
    rows = list(csv.DictReader(io.StringIO(done.stdout)))
    if len(rows) != 1:
        return None, "expected one row, got %d" % len(rows)
    return rows[0], ""


def errors_of(truth, fit):
    dx = float(fit["centre_x"]) - float(truth["centre_x"])
    dy = float(fit["centre_y"]) - float(truth["centre_y"])
    dr = float(fit["radius"]) - float(truth["radius"])
    return dx, dy, math.hypot(dx, dy), dr


def fmt(v):
    if v is None:
        return ""
    if math.isinf(v):
        return "failed"
    return "%.3f" % v


def summarise(name, results):
    """results: list of dicts with centre_err, radius_err (inf when failed)."""
    centre = [r["centre_err"] for r in results]
    radius = [abs(r["radius_err"]) for r in results]
    failed = sum(1 for r in results if r["failed"])
    worst = max(results, key=lambda r: max(r["centre_err"], abs(r["radius_err"])))
    row = {
        "kind": name,
        "n": len(results),
        "failed": failed,
        "centre_median": statistics.median(centre),
        "centre_worst": max(centre),
        "radius_median": statistics.median(radius),
        "radius_worst": max(radius),
        "worst_file": worst["file"],
    }
    row["met"] = (row["centre_median"] <= GOAL_MEDIAN_PX and row["radius_median"] <= GOAL_MEDIAN_PX
                  and row["centre_worst"] <= GOAL_WORST_PX and row["radius_worst"] <= GOAL_WORST_PX)
    return row


def table(rows):
    out = ["| kind | images | not found | centre median | centre worst | radius median"
           " | radius worst | goal | worst image |",
           "|---|---:|---:|---:|---:|---:|---:|---|---|"]
    for r in rows:
        out.append("| %s | %d | %d | %s | %s | %s | %s | %s | %s |" % (
            r["kind"], r["n"], r["failed"], fmt(r["centre_median"]), fmt(r["centre_worst"]),
            fmt(r["radius_median"]), fmt(r["radius_worst"]), "met" if r["met"] else "NOT met",
            r["worst_file"]))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--calc", required=True, help="vorla-calc")
    ap.add_argument("--gen", required=True, help="vorla_gen_solar_images")
    ap.add_argument("--work", required=True, help="folder for the images and errors.csv")
    ap.add_argument("--seed", default="1")
    ap.add_argument("--per-kind", default="14")
    ap.add_argument("--kinds", default="", help="comma-separated; default all")
    ap.add_argument("--reuse", action="store_true",
                    help="use the images already in WORK/images (no generation)")
    ap.add_argument("--timeout", type=float, default=60.0, help="seconds per image")
    ap.add_argument("--worst", type=int, default=15, help="how many worst images to list")
    args = ap.parse_args()

    images = os.path.join(args.work, "images")
    if not args.reuse:
        cmd = [args.gen, "--out", images, "--seed", args.seed, "--per-kind", args.per_kind]
        if args.kinds:
            cmd += ["--kinds", args.kinds]
        t0 = time.monotonic()
        subprocess.run(cmd, check=True)
        print("generated in %.1f s" % (time.monotonic() - t0), file=sys.stderr)
    truth = read_truth(os.path.join(images, "truth.csv"))

    results = []
    t0 = time.monotonic()
    for t in truth:
        fit, message = run_fit(args.calc, os.path.join(images, t["file"]), args.timeout)
        r = {"file": t["file"], "kind": t["kind"], "failed": fit is None, "message": message,
             "true_x": t["centre_x"], "true_y": t["centre_y"], "true_r": t["radius"]}
        if fit is None:
            r.update(dx=math.inf, dy=math.inf, centre_err=math.inf, radius_err=math.inf,
                     fit_x="", fit_y="", fit_r="", residual="")
        else:
            dx, dy, dc, dr = errors_of(t, fit)
            r.update(dx=dx, dy=dy, centre_err=dc, radius_err=dr, fit_x=fit["centre_x"],
                     fit_y=fit["centre_y"], fit_r=fit["radius"],
                     residual=fit.get("residual", ""))
        results.append(r)
    elapsed = time.monotonic() - t0

    with open(os.path.join(args.work, "errors.csv"), "w", newline="") as f:
        fields = ["file", "kind", "true_x", "true_y", "true_r", "fit_x", "fit_y", "fit_r",
                  "dx", "dy", "centre_err", "radius_err", "residual", "message"]
        w = csv.DictWriter(f, fieldnames=fields, extrasaction="ignore", lineterminator="\n")
        w.writeheader()
        for r in results:
            w.writerow(r)

    kinds = []
    for r in results:
        if r["kind"] not in kinds:
            kinds.append(r["kind"])
    rows = [summarise(k, [r for r in results if r["kind"] == k]) for k in kinds]
    rows.append(summarise("all", results))
    print("%d images, seed %s; vorla-calc fit took %.1f s in all (process start included)"
          % (len(results), args.seed, elapsed))
    print()
    print("Errors in pixels: centre = distance from the true centre, radius = |fitted - true|.")
    print()
    print(table(rows))
    print()
    print("Worst images (larger of centre and radius error):")
    print()
    print("| image | centre error | dx | dy | radius error | residual | note |")
    print("|---|---:|---:|---:|---:|---:|---|")
    ranked = sorted(results, key=lambda r: -max(r["centre_err"], abs(r["radius_err"])))
    for r in ranked[:args.worst]:
        print("| %s | %s | %s | %s | %s | %s | %s |" % (
            r["file"], fmt(r["centre_err"]), fmt(r["dx"]) if not r["failed"] else "",
            fmt(r["dy"]) if not r["failed"] else "",
            fmt(r["radius_err"]) if not r["failed"] else "failed", r["residual"], r["message"]))
    return 0 if rows[-1]["met"] else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Batch conversion benchmark: `vorla-calc batch` against sunpy.

Generates a deterministic CSV of sunspot measurements, times `vorla-calc
batch` on it pinned to one core, times the same conversions done by sunpy
(Helioprojective -> HeliographicCarrington, one vectorised transform of all
rows) pinned to the same core, and compares the two answers on the first rows.

Run it through bench/batch/run.sh, which installs sunpy and builds vorla-calc.
Needs Debian's python3-sunpy, so run it with /usr/bin/python3.
"""

import argparse
import datetime as dt
import math
import os
import resource
import statistics
import subprocess
import sys
import time

import numpy as np

# sunpy and astropy, imported before any timing. The machine has no network:
# astropy must not try to fetch Earth-orientation or leap-second tables
# (each attempt waits for a time-out); its bundled tables serve these dates.
import astropy.units as u
from astropy.coordinates import SkyCoord
from astropy.time import Time
from astropy.utils import iers
import sunpy
from sunpy.coordinates import frames, sun

iers.conf.auto_download = False
iers.conf.auto_max_age = None

SEED = 20240901
FIRST_DAY = dt.date(1995, 1, 1)
LAST_DAY = dt.date(2012, 12, 31)

# Disk choices and how often each occurs; the rest of the rows use 150mm.
DISKS = [("150mm", 150.0), ("5in", 127.0), ("100mm", 100.0), ("6in", 152.4),
         ("4in", 101.6), ("125mm", 125.0)]
DISK_WEIGHTS = [0.94, 0.02, 0.015, 0.01, 0.01, 0.005]
FLIP_SHARE = 0.03
MIRROR_SHARE = 0.03
OFF_DISK_SHARE = 0.005  # points a little beyond the limb: no result in either


def generate(path, rows):
    """Writes `rows` measurements in date order (an observing log, not a shuffle)
    spread evenly over 1995-2012, with a fixed seed, so every run and every
    machine gets the same file."""
    rng = np.random.default_rng(SEED)
    days = (LAST_DAY - FIRST_DAY).days + 1
    day = np.sort(rng.integers(0, days, rows))
    second = rng.integers(0, 86400, rows)
    order = np.lexsort((second, day))
    day, second = day[order], second[order]
    disk_index = rng.choice(len(DISKS), size=rows, p=DISK_WEIGHTS)
    flip = rng.random(rows) < FLIP_SHARE
    mirror = rng.random(rows) < MIRROR_SHARE
    # Points spread evenly over the disk, to 99 % of its radius; a few beyond.
    frac = 0.99 * np.sqrt(rng.random(rows))
    off = rng.random(rows) < OFF_DISK_SHARE
    frac[off] = 1.01 + 0.04 * rng.random(off.sum())
    angle = rng.random(rows) * 2.0 * math.pi
    radius = np.array([d[1] for d in DISKS])[disk_index] / 2.0
    x = np.round(frac * radius * np.sin(angle), 2)
    y = np.round(frac * radius * np.cos(angle), 2)

    dates = [(FIRST_DAY + dt.timedelta(days=int(d))).isoformat()
             for d in range(days)]
    names = [d[0] for d in DISKS]
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("date,time,x,y,disk,flip,mirror\n")
        lines = []
        for i in range(rows):
            s = int(second[i])
            lines.append(
                f"{dates[day[i]]},{s // 3600:02d}:{s // 60 % 60:02d}:{s % 60:02d},"
                f"{x[i]:.2f},{y[i]:.2f},{names[disk_index[i]]},"
                f"{int(flip[i])},{int(mirror[i])}\n")
            if len(lines) == 100000:
                f.writelines(lines)
                lines.clear()
        f.writelines(lines)


def read_rows(path, rows):
    """The first `rows` rows as column arrays (not timed)."""
    disk_mm = dict(DISKS)
    date, tod, x, y, disk, flip, mirror = [], [], [], [], [], [], []
    with open(path, encoding="ascii") as f:
        next(f)
        for i, line in enumerate(f):
            if i == rows:
                break
            c = line.rstrip("\n").split(",")
            date.append(c[0])
            tod.append(c[1])
            x.append(float(c[2]))
            y.append(float(c[3]))
            disk.append(disk_mm[c[4]])
            flip.append(c[5] == "1")
            mirror.append(c[6] == "1")
    iso = np.char.add(np.char.add(np.array(date), "T"), np.array(tod))
    return {"iso": iso, "x": np.array(x), "y": np.array(y),
            "disk": np.array(disk), "flip": np.array(flip),
            "mirror": np.array(mirror)}


def sunpy_convert(r):
    """Heliographic Carrington latitude and longitude (degrees) of every row in
    one vectorised sunpy transform. The image has celestial north up and east
    at +x (mirror: east at -x; flip: north at the bottom). The point's offset
    from the disk centre, as a fraction of the disk radius times the Sun's
    apparent radius, is turned by the position angle P of the rotation axis
    into Helioprojective Tx (+ west) and Ty (+ solar north), seen from Earth
    at the row's time, and taken onto the solar surface."""
    obstime = Time(r["iso"], format="isot", scale="utc")
    east = np.where(r["mirror"], -r["x"], r["x"])
    north = np.where(r["flip"], -r["y"], r["y"])
    p = sun.P(obstime).to_value(u.rad)
    cos_p, sin_p = np.cos(p), np.sin(p)
    # Offsets along the solar east and north directions.
    east_s = east * cos_p - north * sin_p
    north_s = north * cos_p + east * sin_p
    scale = sun.angular_radius(obstime).to_value(u.arcsec) / (r["disk"] / 2.0)
    hpc = SkyCoord(-east_s * scale * u.arcsec, north_s * scale * u.arcsec,
                   frame=frames.Helioprojective, observer="earth",
                   obstime=obstime)
    hgc = hpc.transform_to(frames.HeliographicCarrington(observer="earth",
                                                         obstime=obstime))
    return hgc.lat.to_value(u.deg), hgc.lon.to_value(u.deg)


def pin_to_core(core):
    os.sched_setaffinity(0, {core})


def time_calc(calc, csv, workdir, runs):
    """Wall times of `vorla-calc batch` pinned to core 0, output to /dev/null.
    Runs in `workdir` so that no year file is read."""
    wall, cpu = [], []
    for _ in range(runs):
        with open(os.devnull, "wb") as null:
            r0 = resource.getrusage(resource.RUSAGE_CHILDREN)
            t0 = time.perf_counter()
            rc = subprocess.run(["taskset", "-c", "0", calc, "batch", csv],
                                stdout=null, cwd=workdir).returncode
            wall.append(time.perf_counter() - t0)
            r1 = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu.append(r1.ru_utime + r1.ru_stime - r0.ru_utime - r0.ru_stime)
        if rc not in (0, 1):  # 1: some rows (off the disk) have no result
            sys.exit(f"vorla-calc batch failed with status {rc}")
    return wall, cpu


def time_sunpy(rows, runs):
    wall, cpu = [], []
    for _ in range(runs):
        t0, c0 = time.perf_counter(), time.process_time()
        sunpy_convert(rows)
        wall.append(time.perf_counter() - t0)
        cpu.append(time.process_time() - c0)
    return wall, cpu


def take(rows, index):
    return {k: v[index] for k, v in rows.items()}


def calc_answers(calc, csv, workdir, index, tag):
    """vorla-calc's latitude and longitude for the rows at `index` (NaN where
    the point is off the disk), and how many rows came from each table source."""
    wanted = set(int(i) for i in index)
    part = os.path.join(workdir, f"check-{tag}.csv")
    with open(csv, encoding="ascii") as f, open(part, "w", encoding="ascii") as g:
        g.write(next(f))
        for i, line in enumerate(f):
            if i in wanted:
                g.write(line)
    out = subprocess.run([calc, "batch", part], capture_output=True, text=True,
                         cwd=workdir).stdout.splitlines()
    names = out[0].split(",")
    ilat, ilon, isrc = (names.index("latitude"), names.index("longitude"),
                        names.index("source"))
    lat, lon, sources = [], [], {}
    for line in out[1:]:
        c = line.split(",")  # no field of these rows needs quoting
        lat.append(float(c[ilat]) if c[ilat] else math.nan)
        lon.append(float(c[ilon]) if c[ilon] else math.nan)
        sources[c[isrc]] = sources.get(c[isrc], 0) + 1
    return np.array(lat), np.array(lon), sources


def check(calc, csv, workdir, rows, index, tag, name):
    """Prints how far apart the two answers are on the rows at `index`."""
    clat, clon, sources = calc_answers(calc, csv, workdir, index, tag)
    lat, lon = sunpy_convert(take(rows, index))
    both = ~np.isnan(clat) & ~np.isnan(lat)
    disagree = int(np.sum(np.isnan(clat) != np.isnan(lat)))
    dlat = np.abs(clat[both] - lat[both])
    dlon = np.abs((clon[both] - lon[both] + 180.0) % 360.0 - 180.0)
    print(f"check, {name}: {both.sum():,} rows on the disk in both, "
          f"{disagree} on the disk in only one; sources {sources}")
    print(f"  |latitude difference|  median {np.median(dlat):.4f} deg, "
          f"max {dlat.max():.4f} deg")
    print(f"  |longitude difference| median {np.median(dlon):.4f} deg, "
          f"max {dlon.max():.4f} deg", flush=True)


def describe(name, rows, wall, cpu):
    """Prints the timings; returns the median rates (wall, CPU) in rows/s."""
    print(f"{name}: {len(wall)} runs")
    for what, t in (("wall", wall), ("CPU ", cpu)):
        best, med = min(t), statistics.median(t)
        print(f"  {what} time best {best:8.3f} s  median {med:8.3f} s  -> "
              f"median {rows / med:12,.0f} rows/s  best {rows / best:12,.0f} rows/s")
    sys.stdout.flush()
    return rows / statistics.median(wall), rows / statistics.median(cpu)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--calc", required=True, help="the vorla-calc executable")
    ap.add_argument("--work", required=True, help="directory for the data files")
    ap.add_argument("--rows", type=int, default=1_000_000)
    ap.add_argument("--sunpy-rows", type=int, default=None,
                    help="rows given to sunpy (default: all)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--sunpy-runs", type=int, default=None,
                    help="timed sunpy runs (default: --runs)")
    ap.add_argument("--check-rows", type=int, default=10_000)
    a = ap.parse_args()

    calc = os.path.abspath(a.calc)
    os.makedirs(a.work, exist_ok=True)
    work = os.path.abspath(a.work)
    csv = os.path.join(work, f"measurements{a.rows}.csv")
    if not os.path.exists(csv):
        print(f"generating {a.rows:,} rows into {csv}", flush=True)
        generate(csv + ".part", a.rows)
        os.replace(csv + ".part", csv)

    print(f"machine: {os.cpu_count()} cores (nproc {len(os.sched_getaffinity(0))}); "
          f"both sides pinned to core 0", flush=True)
    calc_rate = describe(f"vorla-calc batch, {a.rows:,} rows", a.rows,
                         *time_calc(calc, csv, work, a.runs))

    sunpy_rows = min(a.sunpy_rows or a.rows, a.rows)
    rows = read_rows(csv, sunpy_rows)
    pin_to_core(0)
    subset = "" if sunpy_rows == a.rows else " (the file's first rows)"
    sunpy_rate = describe(f"sunpy {sunpy.__version__}, {sunpy_rows:,} rows{subset}",
                          sunpy_rows, *time_sunpy(rows, a.sunpy_runs or a.runs))
    print(f"ratio vorla-calc / sunpy, median rates: wall {calc_rate[0] / sunpy_rate[0]:,.0f} x, "
          f"CPU {calc_rate[1] / sunpy_rate[1]:,.0f} x", flush=True)

    # Both answers on the first rows, and on rows spread over the whole file
    # (the first rows all fall in early 1995).
    everything = read_rows(csv, a.rows) if sunpy_rows < a.rows else rows
    n = min(a.check_rows, a.rows)
    check(calc, csv, work, everything, np.arange(n), "first", f"first {n:,} rows")
    check(calc, csv, work, everything,
          np.linspace(0, a.rows - 1, n).astype(int), "spread",
          f"{n:,} rows spread over the file")


if __name__ == "__main__":
    main()

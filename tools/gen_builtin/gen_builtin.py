#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Recomputes the built-in daily solar ephemeris 1990-2005 (data/builtin_1990_2005.tsv).

One row per day at 0h UT: apparent right ascension and declination of the
Sun, the heliographic latitude B0 and longitude L0 of the disk centre, the
position angle P of the solar rotation axis, the apparent diameter as whole
arc-minutes and arc-seconds, and the Carrington rotation number.

Inputs: the JPL DE200 ephemeris shipped by Debian as a casacore table
(casacore-data-jpl-de200, read with python3-casacore) and ERFA
(python3-erfa) for precession-nutation, aberration and TDB - TT.

Usage: gen_builtin.py [OUTPUT]   (default: standard output)
"""

import math
import sys

import casacore.tables
import erfa
import numpy as np

DE200 = "/usr/share/casacore/data/ephemerides/DE200"

FIRST_YEAR, LAST_YEAR = 1990, 2005

# Delta T = TT - UT in seconds on 1 January; linear within each year. After
# 1998.0 the predicted rate of 1.135 s a year.
DELTA_T_JAN1 = {1990: 56.86, 1991: 57.57, 1992: 58.31, 1993: 59.12, 1994: 59.98,
                1995: 60.78, 1996: 61.63, 1997: 62.30, 1998: 62.97}
DELTA_T_RATE_AFTER_1998 = 1.135

# Solar rotation elements (J2000 equator): pole and prime meridian.
POLE_RA = 286.13
POLE_DEC = 63.87
W0 = 84.10
W_RATE = 14.1844  # degrees a day
J2000 = 2451545.0

# Solar radius seen from 1 au, arc-seconds.
SOLAR_RADIUS_1AU = 961.18

# Mean Carrington rotation: rotation 1690 began at JD 2444235.34, 27.2753 days.
ROTATION_EPOCH = 2444235.34
ROTATION_NUMBER = 1690
SYNODIC_PERIOD = 27.2753

DAY = 86400.0


def delta_t_jan1(year):
    if year in DELTA_T_JAN1:
        return DELTA_T_JAN1[year]
    return DELTA_T_JAN1[1998] + DELTA_T_RATE_AFTER_1998 * (year - 1998)


def julian_date(year, month, day):
    """Julian date of 0h of a Gregorian calendar date."""
    jd1, jd2 = erfa.cal2jd(year, month, day)
    return float(jd1) + float(jd2)


def delta_t(year, month, day):
    """Delta T (s) at 0h UT of the date: linear from 1 January to the next 1 January."""
    jd = julian_date(year, month, day)
    start = julian_date(year, 1, 1)
    end = julian_date(year + 1, 1, 1)
    a, b = delta_t_jan1(year), delta_t_jan1(year + 1)
    return a + (b - a) * (jd - start) / (end - start)


class Ephemeris:
    """JPL DE200 Chebyshev records: barycentric positions and velocities in km, km/day."""

    def __init__(self, path):
        table = casacore.tables.table(path, ack=False)
        keys = table.getkeywords()
        layout = np.array(table.getcolkeywords("x")["Description"]).reshape(3, 13)
        self.mjd = np.array(table.getcol("MJD"), dtype=float)
        self.coefficients = np.array(table.getcol("x"), dtype=float)
        self.span = float(keys["dMJD"])
        self.emrat = float(keys["EMRAT"])
        self.au = float(keys["AU"])
        self.c = float(keys["CLIGHT"]) * DAY / self.au  # au a day
        table.close()
        # Records hold the coefficients without the two leading dates of
        # the JPL record layout: a 1-based JPL pointer p starts at p - 3.
        self.layout = {name: (int(layout[0, i]) - 3, int(layout[1, i]), int(layout[2, i]))
                       for i, name in ((2, "emb"), (9, "moon"), (10, "sun"))}

    def state(self, name, jd):
        """Position (au) and velocity (au/day) of a body at the TDB Julian date jd."""
        start, count, parts = self.layout[name]
        mjd = jd - 2400000.5
        row = int(np.searchsorted(self.mjd, mjd, side="right")) - 1
        record = self.coefficients[row]
        length = self.span / parts
        part = min(int((mjd - self.mjd[row]) // length), parts - 1)
        tau = 2.0 * (mjd - self.mjd[row] - part * length) / length - 1.0
        first = start + part * 3 * count
        position = np.empty(3)
        velocity = np.empty(3)
        for axis in range(3):
            c = record[first + axis * count: first + (axis + 1) * count]
            series = np.polynomial.chebyshev.Chebyshev(c)
            position[axis] = series(tau)
            velocity[axis] = series.deriv()(tau) * 2.0 / length
        return position / self.au, velocity / self.au

    def earth(self, jd):
        emb, emb_v = self.state("emb", jd)
        moon, moon_v = self.state("moon", jd)
        return emb - moon / (1.0 + self.emrat), emb_v - moon_v / (1.0 + self.emrat)

    def sun(self, jd):
        return self.state("sun", jd)[0]


def rounded(value, decimals):
    """Half-up rounding to a number of decimals: floor(v * 10^k + 0.5) / 10^k."""
    scale = 10.0 ** decimals
    return math.floor(value * scale + 0.5) / scale


def ra_text(ra_hours):
    """RA rounded to 0.001 s of time, then to six decimals of an hour."""
    ms = round(ra_hours * 3600.0 * 1000.0)
    h, rest = divmod(ms, 3600 * 1000)
    m, s_ms = divmod(rest, 60 * 1000)
    h %= 24
    s = s_ms / 1000.0
    return "%.6f" % (h + m / 60.0 + s / 3600.0)


def dec_text(dec_degrees):
    """Dec rounded to 0.01 arc-second, then to six decimals of a degree."""
    sign = -1.0 if dec_degrees < 0 else 1.0
    cs = round(abs(dec_degrees) * 3600.0 * 100.0)
    d, rest = divmod(cs, 3600 * 100)
    m, s_cs = divmod(rest, 60 * 100)
    s = s_cs / 100.0
    return "%.6f" % (sign * (d + m / 60.0 + s / 3600.0))


def unit(v):
    return v / np.linalg.norm(v)


def row(ephemeris, year, month, day):
    jd_ut = julian_date(year, month, day)
    dt = delta_t(year, month, day)
    tt1, tt2 = math.floor(jd_ut) + 0.5, jd_ut - (math.floor(jd_ut) + 0.5) + dt / DAY
    tdb2 = tt2 + erfa.dtdb(tt1, tt2, 0.0, 0.0, 0.0, 0.0) / DAY
    jd_tdb = tt1 + tdb2

    earth, earth_v = ephemeris.earth(jd_tdb)
    tau = 0.0
    for _ in range(5):
        sun = ephemeris.sun(jd_tdb - tau)
        tau = np.linalg.norm(sun - earth) / ephemeris.c
    sun = ephemeris.sun(jd_tdb - tau)
    to_sun = sun - earth  # geometric, light time, J2000
    r = np.linalg.norm(to_sun)

    npb = erfa.pnm80(tt1, tt2)

    # Apparent place: aberration, then precession-nutation to the true
    # equator and equinox of date.
    v = earth_v / ephemeris.c
    bm1 = math.sqrt(1.0 - v.dot(v))
    apparent = erfa.ab(unit(to_sun), v, r, bm1)
    apparent = npb @ apparent
    ra = math.degrees(math.atan2(apparent[1], apparent[0])) % 360.0 / 15.0
    dec = math.degrees(math.atan2(apparent[2], math.hypot(apparent[0], apparent[1])))

    # Sub-Earth point in the solar equator frame.
    frame = erfa.rx(math.radians(90.0 - POLE_DEC), erfa.rz(math.radians(POLE_RA + 90.0), np.eye(3)))
    from_sun = frame @ unit(-to_sun)
    b0 = math.degrees(math.asin(from_sun[2]))
    node_longitude = math.degrees(math.atan2(from_sun[1], from_sun[0]))
    w = W0 + W_RATE * (jd_tdb - J2000)
    l0 = (node_longitude - w) % 360.0

    # Position angle of the pole seen in the direction of the Sun, both of
    # date.
    pole = erfa.s2c(math.radians(POLE_RA), math.radians(POLE_DEC))
    sun_of_date = npb @ unit(to_sun)
    pole_of_date = npb @ pole
    p = math.degrees(erfa.pap(sun_of_date, pole_of_date))

    diameter = 2.0 * SOLAR_RADIUS_1AU / r
    diam_min = math.floor(diameter / 60.0)
    diam_sec = math.floor((diameter - 60.0 * diam_min) * 10.0 + 0.5) / 10.0

    x = ROTATION_NUMBER + (jd_ut - ROTATION_EPOCH) / SYNODIC_PERIOD
    rotation = round(x - (360.0 - l0) / 360.0)

    return "\t".join([
        str(year), str(month), str(day), ra_text(ra), dec_text(dec),
        "%.2f" % rounded(b0, 2), "%.2f" % rounded(l0, 2), "%.2f" % rounded(p, 2),
        str(diam_min), "%.1f" % diam_sec, str(rotation)])


def days(year):
    month_days = [31, 29 if year % 4 == 0 and (year % 100 != 0 or year % 400 == 0) else 28,
                  31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    for month, count in enumerate(month_days, start=1):
        for day in range(1, count + 1):
            yield month, day


def main(argv):
    ephemeris = Ephemeris(DE200)
    lines = ["year\tmonth\tday\tra\tdec\tb0\tl0\tp\tdiam_min\tdiam_sec\trotation"]
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        for month, day in days(year):
            lines.append(row(ephemeris, year, month, day))
    text = "\n".join(lines) + "\n"
    if len(argv) > 1:
        with open(argv[1], "w", encoding="ascii", newline="\n") as out:
            out.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main(sys.argv)

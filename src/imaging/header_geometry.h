// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The solar disk as a FITS header describes it: centre, radius, instant and
// orientation in the pixels of the image as shown.

#include <cstdint>

#include "imaging/circle_fit.h"
#include "imaging/fits_reader.h"

namespace vorla::imaging {

struct UtcInstant {
  std::int32_t Year = 0, Month = 0, Day = 0;
  std::int32_t Hour = 0, Minute = 0, Second = 0;
};

struct HeaderGeometry {
  // Helioprojective axes (HPLN/HPLT) with their scale and rotation.
  bool HasAxes = false;
  // Direction of solar north in the image as shown, degrees counter-clockwise
  // from the image's up.
  double SolarNorthDeg = 0;
  // East left of north as seen with north up (a direct image of the sky).
  bool EastLeft = true;
  // The disk: its centre from the axes, its radius from RSUN_OBS or from
  // RSUN_REF and DSUN_OBS. Pixels as shown (x right, y down).
  bool HasDisk = false;
  Circle Disk;
  // DATE-OBS in UTC to the nearest second.
  bool HasInstant = false;
  UtcInstant Instant;
};

// Reads the geometry of the disk from a header and the image's size.
// Coordinates follow the FITS world coordinate conventions (Greisen &
// Calabretta, A&A 395, 1061, 2002; Calabretta & Greisen, A&A 395, 1077,
// 2002, section 6.1 for CROTA2) with the solar coordinates of Thompson
// (A&A 449, 791, 2006): CRPIXi, CRVALi, CDELTi and CUNITi with a PCi_j or
// CDi_j matrix or CROTA2, axes HPLN (solar west) and HPLT (solar north),
// linear about the reference pixel. DATE-OBS (or DATE-OBS with TIME-OBS)
// is taken in TIMESYS: UTC or UT as they stand, TAI, TT and GPS brought to
// UTC by the leap seconds since 1972.
HeaderGeometry GeometryOfHeader(const FitsHeader& header, std::int32_t width, std::int32_t height);

// The direction of celestial north in the image (degrees counter-clockwise
// from up) from that of solar north and the position angle P of the solar
// axis, which is counted from celestial north towards east.
double CelestialNorthDeg(double solarNorthDeg, bool eastLeft, double pDeg);

}  // namespace vorla::imaging

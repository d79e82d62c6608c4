// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/pixel_to_sun.h"

namespace vorla::imaging {

DiskPoint DiskPointOfPixel(double x, double y, const Circle& disk) {
  return DiskPoint{(x - disk.CentreX) / disk.Radius, (disk.CentreY - y) / disk.Radius};
}

void PixelOfDiskPoint(DiskPoint p, const Circle& disk, double& x, double& y) {
  x = disk.CentreX + p.X * disk.Radius;
  y = disk.CentreY - p.Y * disk.Radius;
}

PixelOnSun SunOfPixel(double x, double y, const Circle& disk, DiskOrientation orientation,
                      const SolarParameters& sun) {
  PixelOnSun out;
  if (!(disk.Radius > 0)) return out;
  const DiskPoint p = DiskPointOfPixel(x, y, disk);
  out.Position = HeliographicOfDiskPoint(p, orientation, sun);
  if (out.Position.Latitude == kNoResult && out.Position.Longitude == kNoResult) return out;
  out.OnDisk = true;
  out.CentralMeridianDeg = CentralMeridianDistance(out.Position.Longitude, sun.L0);
  out.Mu = MuOfDiskPoint(p, sun);
  return out;
}

}  // namespace vorla::imaging

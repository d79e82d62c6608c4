// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sunspots made on the sphere: a heliographic position and angular radii
// of umbra and penumbra, projected onto the disk of an instant (B0, L0, P)
// and an orientation by the program's one conversion, for the detection's
// tests and benchmarks.

#include "solar_synth.h"

namespace vorla::synth {

// A spot on the Sun. Radii are angular radii on the solar sphere in
// degrees; a penumbra no larger than the umbra makes a pore (an umbra
// without penumbra).
struct SphereSpot {
  double latitude = 0, longitude = 0;  // heliographic, degrees
  double umbra_deg = 0.5, penumbra_deg = 1.2;
  double umbra_level = 0.25, penumbra_level = 0.8;  // relative to the photosphere
  double ragged = 0, phase = 0;                     // as Spot
};

// The instant and the orientation of the image.
struct SphereView {
  double b0 = 0, l0 = 0, p = 0;  // degrees
  int diam_min = 32;             // apparent diameter, minutes
  double diam_sec = 0;           // and seconds
  double north_deg = 0;          // celestial north, counter-clockwise from up
  bool east_left = false;        // as DiskOrientation
};

// The disk spot of a spot on the sphere: its centre through the inverse of
// the one conversion (DiskPointOfHeliographic, solar/disk_frame.h), its
// radii as arcs on the unit sphere (degrees in radians), which the renderer
// foreshortens by mu along the radius. False when it lies behind the limb.
bool PlaceOnDisk(const SphereSpot& spot, const SphereView& view, Spot& out);

// The area of a spherical cap of angular radius `deg`, in millionths of
// the solar hemisphere: (1 - cos deg) * 1e6.
double CapAreaMsh(double deg);

}  // namespace vorla::synth

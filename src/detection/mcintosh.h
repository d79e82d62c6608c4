// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The McIntosh class of a sunspot group from its measured features. No Qt.

#include <string>
#include <vector>

#include "detection/spot_detection.h"

namespace vorla::detection {

// The McIntosh class of a group (McIntosh, Solar Physics 125, 251, 1990,
// table I), decided from the measured features:
// - first letter, the modified Zurich class: the group is unipolar when its
//   length (greatest distance between two features) is at most 3 degrees;
//   A unipolar without penumbra, H unipolar with penumbra; bipolar: its two
//   ends are the features west and east of the middle of its east-west
//   extent; B no penumbra, C penumbra at one end only, D, E, F penumbra at
//   both ends and the length at most 10, 10 to 15, above 15 degrees;
// - second letter, the penumbra of the largest spot (the largest feature
//   with a penumbra): x none (A, B); r rudimentary, taken as a penumbral
//   area below the umbral area (a narrow or incomplete ring); else s or a
//   when its north-south diameter (of the area as a circle) is at most 2.5
//   degrees, h or k above; a and k when asymmetric (more than one umbra,
//   or an outline more than 1.5 times longer than wide on the sphere, or
//   the umbra off the centre by more than a third of the radius);
// - third letter, the compactness: x for a unipolar group; between the
//   leader (the largest feature of the western end) and the follower (of
//   the eastern end): c when a feature there has a penumbra that is not
//   rudimentary, i when at least three spots lie there, o otherwise.
//
// `east` holds how far east each feature lies (any unit that grows
// eastward), `lengthDeg` the group's greatest distance between two features.
// Example: one pore alone is "Axx"; two pores 5 degrees apart "Bxo".
std::string McIntoshClass(const std::vector<const DetectedFeature*>& fs,
                          const std::vector<double>& east, double lengthDeg);

}  // namespace vorla::detection

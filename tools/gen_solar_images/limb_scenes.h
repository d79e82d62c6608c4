// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kinds of image that test the limb as real photographs and archives
// show it: a disk cut by the frame on a grey sky in uneven light, a band of
// sky inside a border without data, a limb darker on one side. Window-free.

#include <string_view>

#include "solar_synth.h"

namespace vorla::synth {

enum class FileFormat;

// Darker along one side of the limb, as a stack whose frames did not all
// cover the limb or a vignetted field leaves it: the picture is multiplied
// by 1 - depth * A(angle) * R(distance), A = ((1 + cos(angle - towards)) /
// 2)^spread round the disk's centre, R = exp(-(d / width)^2 / 2) with d the
// distance from the limb in radii (on either side, so that the factor is
// smooth across the limb and does not move it). depth 0: none.
struct DarkSide {
  double depth = 0;
  double towards = 0;  // radians, x right, y down
  double spread = 2;
  double width = 0.15;
};

// Multiplies every plane of the drawn scene by the darkening.
void DarkenSide(const Scene& scene, const DarkSide& dark, Planes& planes);

// Sets up a scene of one of the kinds partial, skyband and darkside from `rnd` on top of the shared
// base scene `s`: false for another kind. `nan_beyond` as in ImageSpec.
bool MakeLimbScene(std::string_view kind, int index, Random& rnd, Scene& s, FileFormat& format,
                   double& nan_beyond, DarkSide& dark);

}  // namespace vorla::synth

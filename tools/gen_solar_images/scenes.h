// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kinds of synthetic solar image and their random parameters; window-free.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "artefacts.h"
#include "limb_scenes.h"
#include "solar_synth.h"

namespace vorla::synth {

enum class FileFormat {
  kPng8,         // 8-bit grey or RGB PNG
  kPng16,        // 16-bit grey PNG
  kJpeg75,       // JPEG at quality 75, grey or RGB
  kFitsU16,      // FITS BITPIX 16 with BZERO 32768
  kFitsFloat,    // FITS BITPIX -32, NaN beyond nan_beyond radii
  kFitsI32,      // FITS BITPIX 32 with BSCALE and BZERO
  kFitsU8,       // FITS BITPIX 8
  kFitsBlank16,  // FITS BITPIX 16 with BLANK for the undefined pixels
};

std::string_view Extension(FileFormat format);

struct ImageSpec {
  std::string kind;
  std::string name;  // file name without folder
  Scene scene;
  FileFormat format = FileFormat::kPng8;
  // Pixels whose centre lies beyond this many radii from the disk centre
  // are undefined: NaN in float FITS, BLANK in kFitsBlank16, 0 in PNG.
  // 0: none.
  double nan_beyond = 0;
  std::uint64_t noise_seed = 1;
  bool compact = false;  // PNG: the smallest file rather than the fastest write
  DarkSide dark_side;    // a limb darker on one side (limb_scenes.h)
  Artefacts artefacts;   // what real files add that is no spot (artefacts.h)
};

// Every kind, in the order of the benchmark's table.
const std::vector<std::string>& Kinds();

// Image `index` of a kind, from the seed; false for an unknown kind.
bool MakeImageSpec(std::string_view kind, int index, std::uint64_t seed, ImageSpec& plan);

// The small images kept as test fixtures (fixed parameters and seeds).
std::vector<ImageSpec> FixtureSpecs();

// A photograph with groups of spots made on the sphere (sphere_spots.h) for
// 2014-03-29 10:30 UT (B0 -6.686, L0 117.721, P -26.012), north up and east
// left: the detection's example in the README, an 800 x 680 JPEG.
ImageSpec DetectionExamplePlan();

// Large 8-bit images for the speed benchmark: 24 and 4 megapixels.
std::vector<ImageSpec> SpeedSpecs(std::uint64_t seed);

}  // namespace vorla::synth

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The measuring window's display picture made fast enough to follow the
// stretch sliders on large images: the image's values turned once into
// 16-bit indices (integer data as they are, other data quantised linearly
// between their lowest and highest value), with a pyramid of 2 x 2 means
// for shrunk views; a stretch is then one table of 65536 bytes looked up
// for every index, on several cores. Colour pictures keep their 8-bit
// channels, looked up through a table of 256. Window-free.

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/image_buffer.h"
#include "measure/display_stretch.h"

namespace vorla::measure {

// The index of a pixel without data.
inline constexpr std::uint16_t kNoDataIndex = 65535;

struct DisplayLevel {
  std::int32_t Width = 0, Height = 0;
  std::vector<std::uint16_t> Grey;  // one index a pixel (grey pictures)
  std::vector<std::uint8_t> Rgb;    // three channels a pixel (colour pictures)
};

struct DisplayIndex {
  bool Colour = false;
  // Value of index i: Low + i * Step (grey); a colour channel's 8-bit
  // value c stands for the value c * ChannelScale.
  double Low = 0, Step = 1;
  double ChannelScale = 1;
  std::vector<DisplayLevel> Levels;  // [0] the whole image, then each halved
};

// Builds the indices and their pyramid down to `smallestWidth` pixels
// wide. `rgb`: the colour of a colour picture (3 bytes a pixel, rows as in
// `image`), or empty for grey.
void BuildDisplayIndex(const imaging::ImageBuffer& image, const std::vector<std::uint8_t>& rgb,
                       std::int32_t smallestWidth, DisplayIndex& out);

// The byte of every index under `stretch`, the same as StretchToBytes
// gives for the value the index stands for.
void GreyTable(const DisplayIndex& index, const Stretch& stretch,
               std::array<std::uint8_t, 65536>& table);
void ChannelTable(const DisplayIndex& index, const Stretch& stretch,
                  std::array<std::uint8_t, 256>& table);

// One level through the table into `out` (rows of `stride` bytes: 1 byte a
// pixel grey, 3 colour), the rows shared among up to `threads` threads.
void ApplyTable(const DisplayLevel& level, const std::array<std::uint8_t, 65536>& grey,
                const std::array<std::uint8_t, 256>& channel, bool colour, std::uint8_t* out,
                std::int64_t stride, int threads);

}  // namespace vorla::measure

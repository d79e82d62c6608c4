// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A solar image as the disk finder and the measurements see it: one
// luminance value per pixel as a float, full depth kept.

#include <cstdint>
#include <limits>

#include "imaging/pixel_store.h"

namespace vorla::imaging {

inline constexpr float kNoData = std::numeric_limits<float>::quiet_NaN();

// Pixels in rows from the top of the image as shown to the bottom, each row
// from left to right; the centre of the top-left pixel is (0, 0), x to the
// right, y downwards. NaN marks a pixel without data. Values are the
// source's own numbers (0-255 for 8 bits, 0-65535 for 16 bits, physical
// values for FITS after BSCALE/BZERO); nothing is quantised.
struct ImageBuffer {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // Bits per sample of the source: 8, 16, 32, 64 for integers, -32 and -64
  // for floating point (the FITS BITPIX convention).
  std::int32_t SourceBits = 8;
  PixelStore Pixels;

  // Width x height pixels, all zero. False (and an empty buffer) when memory
  // ran out.
  bool Resize(std::int32_t width, std::int32_t height) {
    return Sized(Pixels.ResizeZeroed(Count(width, height)), width, height);
  }
  // Width x height pixels of undefined value, for a decoder that writes
  // every one: no pass over the memory before it.
  bool ResizeForOverwrite(std::int32_t width, std::int32_t height) {
    return Sized(Pixels.ResizeForOverwrite(Count(width, height)), width, height);
  }
  float At(std::int32_t x, std::int32_t y) const {
    return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(x)];
  }
  float& At(std::int32_t x, std::int32_t y) {
    return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(x)];
  }
  float* Row(std::int32_t y) {
    return Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width);
  }
  const float* Row(std::int32_t y) const {
    return Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width);
  }

 private:
  static std::size_t Count(std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
  bool Sized(bool ok, std::int32_t width, std::int32_t height) {
    Width = ok ? width : 0;
    Height = ok ? height : 0;
    return ok;
  }
};

// A read-only view of pixels laid out as in ImageBuffer, with a row stride
// in pixels (at least the width).
struct ImageView {
  const float* Data = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int64_t Stride = 0;

  const float* Row(std::int32_t y) const { return Data + static_cast<std::int64_t>(y) * Stride; }
};

inline ImageView ViewOf(const ImageBuffer& b) {
  return ImageView{b.Pixels.data(), b.Width, b.Height, b.Width};
}

// The largest image accepted, in pixels (100 megapixels and some room).
inline constexpr std::int64_t kMaxPixels = 120'000'000;

}  // namespace vorla::imaging

// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/display_levels.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace vorla::measure {

namespace {

// Largest index of a value (kNoDataIndex marks no data).
constexpr double kTopIndex = 65534.0;

bool IntegerValues(const imaging::ImageBuffer& image) {
  if (image.SourceBits != 8 && image.SourceBits != 16) return false;
  for (const float v : image.Pixels) {
    if (v == v && (v < 0.0f || v > static_cast<float>(kTopIndex) || v != std::floor(v))) {
      return false;
    }
  }
  return true;
}

void HalveGrey(const DisplayLevel& from, DisplayLevel& to) {
  to.Width = from.Width / 2;
  to.Height = from.Height / 2;
  to.Grey.resize(static_cast<std::size_t>(to.Width) * static_cast<std::size_t>(to.Height));
  for (std::int32_t y = 0; y < to.Height; ++y) {
    const std::uint16_t* a = from.Grey.data() + static_cast<std::size_t>(2 * y) * from.Width;
    const std::uint16_t* b = a + from.Width;
    std::uint16_t* out = to.Grey.data() + static_cast<std::size_t>(y) * to.Width;
    for (std::int32_t x = 0; x < to.Width; ++x) {
      std::uint32_t sum = 0, n = 0;
      for (const std::uint16_t v : {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]}) {
        if (v != kNoDataIndex) {
          sum += v;
          ++n;
        }
      }
      out[x] = n == 0 ? kNoDataIndex : static_cast<std::uint16_t>((sum + n / 2) / n);
    }
  }
}

void HalveRgb(const DisplayLevel& from, DisplayLevel& to) {
  to.Width = from.Width / 2;
  to.Height = from.Height / 2;
  to.Rgb.resize(static_cast<std::size_t>(to.Width) * static_cast<std::size_t>(to.Height) * 3);
  const std::size_t row = static_cast<std::size_t>(from.Width) * 3;
  for (std::int32_t y = 0; y < to.Height; ++y) {
    const std::uint8_t* a = from.Rgb.data() + static_cast<std::size_t>(2 * y) * row;
    const std::uint8_t* b = a + row;
    std::uint8_t* out = to.Rgb.data() + static_cast<std::size_t>(y) * to.Width * 3;
    for (std::int32_t x = 0; x < to.Width * 3; ++x) {
      const std::int32_t i = (x / 3) * 6 + x % 3;
      out[x] = static_cast<std::uint8_t>((a[i] + a[i + 3] + b[i] + b[i + 3] + 2) / 4);
    }
  }
}

}  // namespace

void BuildDisplayIndex(const imaging::ImageBuffer& image, const std::vector<std::uint8_t>& rgb,
                       std::int32_t smallestWidth, DisplayIndex& out) {
  out = DisplayIndex{};
  DisplayLevel full;
  full.Width = image.Width;
  full.Height = image.Height;
  const std::size_t n = image.Pixels.size();
  out.Colour = !rgb.empty() && rgb.size() == n * 3;
  if (out.Colour) {
    full.Rgb = rgb;
    out.ChannelScale = image.SourceBits == 16 ? 257.0 : 1.0;
  } else {
    full.Grey.resize(n);
    if (IntegerValues(image)) {
      out.Low = 0;
      out.Step = 1;
    } else {
      double lo = 0, hi = 0;
      bool any = false;
      for (const float v : image.Pixels) {
        if (!std::isfinite(v)) continue;
        if (!any) lo = hi = v;
        any = true;
        lo = std::min(lo, static_cast<double>(v));
        hi = std::max(hi, static_cast<double>(v));
      }
      out.Low = lo;
      out.Step = hi > lo ? (hi - lo) / kTopIndex : 1.0;
    }
    const double per = 1.0 / out.Step;
    for (std::size_t i = 0; i < n; ++i) {
      const float v = image.Pixels[i];
      full.Grey[i] =
          std::isfinite(v)
              ? static_cast<std::uint16_t>(std::clamp(std::lround((v - out.Low) * per), 0L, 65534L))
              : kNoDataIndex;
    }
  }
  out.Levels.push_back(std::move(full));
  while (out.Levels.back().Width / 2 >= smallestWidth && out.Levels.back().Height / 2 >= 2) {
    DisplayLevel next;
    if (out.Colour) {
      HalveRgb(out.Levels.back(), next);
    } else {
      HalveGrey(out.Levels.back(), next);
    }
    out.Levels.push_back(std::move(next));
  }
}

void GreyTable(const DisplayIndex& index, const Stretch& stretch,
               std::array<std::uint8_t, 65536>& table) {
  const StretchMap m = MapOfStretch(stretch);
  for (std::size_t i = 0; i < kNoDataIndex; ++i) {
    table[i] = m.Byte(index.Low + static_cast<double>(i) * index.Step);
  }
  table[kNoDataIndex] = 0;
}

void ChannelTable(const DisplayIndex& index, const Stretch& stretch,
                  std::array<std::uint8_t, 256>& table) {
  const StretchMap m = MapOfStretch(stretch);
  for (std::size_t i = 0; i < 256; ++i) {
    table[i] = m.Byte(static_cast<double>(i) * index.ChannelScale);
  }
}

void ApplyTable(const DisplayLevel& level, const std::array<std::uint8_t, 65536>& grey,
                const std::array<std::uint8_t, 256>& channel, bool colour, std::uint8_t* out,
                std::int64_t stride, int threads) {
  const auto rows = [&](std::int32_t first, std::int32_t last) {
    for (std::int32_t y = first; y < last; ++y) {
      std::uint8_t* o = out + static_cast<std::int64_t>(y) * stride;
      if (colour) {
        const std::uint8_t* in = level.Rgb.data() + static_cast<std::size_t>(y) * level.Width * 3;
        for (std::int32_t x = 0; x < level.Width * 3; ++x) o[x] = channel[in[x]];
      } else {
        const std::uint16_t* in = level.Grey.data() + static_cast<std::size_t>(y) * level.Width;
        for (std::int32_t x = 0; x < level.Width; ++x) o[x] = grey[in[x]];
      }
    }
  };
  const int parts = std::clamp(threads, 1, std::max(1, level.Height / 64));
  if (parts == 1) {
    rows(0, level.Height);
    return;
  }
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(parts - 1));
  const std::int32_t band = (level.Height + parts - 1) / parts;
  for (int p = 1; p < parts; ++p) {
    const std::int32_t first = std::min(level.Height, p * band);
    const std::int32_t last = std::min(level.Height, first + band);
    workers.emplace_back(rows, first, last);
  }
  rows(0, std::min(level.Height, band));
  for (std::thread& t : workers) t.join();
}

}  // namespace vorla::measure

// SPDX-License-Identifier: GPL-3.0-or-later
// How long finding the disk takes on 8-bit images of 24 and 4 megapixels
// built in memory, the block averaging that opens it apart, and, apart
// again, decoding the same images from JPEG and PNG files.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "imaging/disk_finder.h"
#include "imaging_qt/image_file.h"
#include "synthetic_disk.h"

namespace {

using vorla::imaging::DiskFinderWorkspace;
using vorla::imaging::DiskFit;
using vorla::imaging::ImageBuffer;
using vorla::imaging::test::SyntheticDisk;

// A photograph-like disk: limb darkening, noise, a few spots, slightly off
// the frame's centre; 8 bits.
SyntheticDisk Scene(std::int32_t width, std::int32_t height) {
  SyntheticDisk s;
  s.Width = width;
  s.Height = height;
  s.CentreX = width * 0.52 + 0.3;
  s.CentreY = height * 0.47 + 0.6;
  s.Radius = height * 0.42;
  s.DiskLevel = 220;
  s.Background = 12;
  s.Noise = 3;
  s.Spots = {{s.CentreX + 0.3 * s.Radius, s.CentreY - 0.2 * s.Radius, s.Radius * 0.02, 0.3},
             {s.CentreX - 0.9 * s.Radius, s.CentreY + 0.1 * s.Radius, s.Radius * 0.015, 0.3}};
  return s;
}

// 24 MP: 6000 x 4000; 4 MP: 2448 x 1632.
const ImageBuffer& Image(int megapixels) {
  static std::map<int, ImageBuffer> images;
  auto it = images.find(megapixels);
  if (it == images.end()) {
    const SyntheticDisk s = megapixels == 24 ? Scene(6000, 4000) : Scene(2448, 1632);
    it = images.emplace(megapixels, vorla::imaging::test::Render(s)).first;
  }
  return it->second;
}

void BM_FindDisk(benchmark::State& state) {
  const ImageBuffer& image = Image(static_cast<int>(state.range(0)));
  DiskFinderWorkspace ws;
  DiskFit fit;
  for (auto _ : state) {
    const char* error = vorla::imaging::FindDisk(vorla::imaging::ViewOf(image), fit, ws);
    benchmark::DoNotOptimize(error);
    benchmark::DoNotOptimize(fit);
  }
  state.counters["radius_px"] = fit.Disk.Radius;
}
BENCHMARK(BM_FindDisk)->Arg(24)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The block averaging alone: the one pass over every pixel.
void BM_BlockMean(benchmark::State& state) {
  const ImageBuffer& image = Image(static_cast<int>(state.range(0)));
  DiskFinderWorkspace ws;
  std::int32_t sw = 0, sh = 0, f = 0;
  for (auto _ : state) {
    vorla::imaging::BlockMean(vorla::imaging::ViewOf(image), ws, f, sw, sh);
    benchmark::DoNotOptimize(ws.Small.data());
  }
  state.counters["block_px"] = f;
}
BENCHMARK(BM_BlockMean)->Arg(24)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoding from a file: the same image written once as JPEG (quality 90)
// or 8-bit grey PNG into the temporary folder.
std::string ImageFile(int megapixels, const char* format) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("vorla-bench-disk-" + std::to_string(megapixels) + "." + format))
                               .string();
  if (!std::filesystem::exists(path)) {
    const ImageBuffer& image = Image(megapixels);
    QImage grey(image.Width, image.Height, QImage::Format_Grayscale8);
    for (std::int32_t y = 0; y < image.Height; ++y) {
      uchar* row = grey.scanLine(y);
      const float* in = image.Row(y);
      for (std::int32_t x = 0; x < image.Width; ++x) row[x] = static_cast<uchar>(in[x]);
    }
    grey.save(QString::fromStdString(path), format, 90);
  }
  return path;
}

void Decode(benchmark::State& state, const char* format) {
  const std::string path = ImageFile(static_cast<int>(state.range(0)), format);
  vorla::imaging::LoadedImage loaded;
  std::string reason;
  for (auto _ : state) {
    const bool ok = vorla::imaging_qt::LoadImageFile(path, loaded, reason);
    benchmark::DoNotOptimize(ok);
  }
}
void BM_DecodeJpeg(benchmark::State& state) { Decode(state, "jpg"); }
void BM_DecodePng(benchmark::State& state) { Decode(state, "png"); }
BENCHMARK(BM_DecodeJpeg)->Arg(24)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodePng)->Arg(24)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The measuring window's open of a PNG: colour asked for (kept when the
// picture has any), through the direct reader, against the same file read
// by QtGui's reader as the window read it before. Arg: megapixels; the
// second: 0 the grey PNG, 1 a colour one (R, G, B = v, 0.9 v, 0.8 v).
std::string ColourFile(int megapixels) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("vorla-bench-disk-" + std::to_string(megapixels) + "-rgb.png"))
                               .string();
  if (!std::filesystem::exists(path)) {
    const ImageBuffer& image = Image(megapixels);
    QImage rgb(image.Width, image.Height, QImage::Format_RGB888);
    for (std::int32_t y = 0; y < image.Height; ++y) {
      uchar* row = rgb.scanLine(y);
      const float* in = image.Row(y);
      for (std::int32_t x = 0; x < image.Width; ++x) {
        row[3 * x] = static_cast<uchar>(in[x]);
        row[3 * x + 1] = static_cast<uchar>(0.9f * in[x]);
        row[3 * x + 2] = static_cast<uchar>(0.8f * in[x]);
      }
    }
    rgb.save(QString::fromStdString(path), "png");
  }
  return path;
}
void OpenForWindow(benchmark::State& state, bool qt) {
  const int megapixels = static_cast<int>(state.range(0));
  const std::string path =
      state.range(1) != 0 ? ColourFile(megapixels) : ImageFile(megapixels, "png");
  std::string reason;
  for (auto _ : state) {
    vorla::imaging::LoadedImage loaded;  // a new window: a new buffer
    loaded.WantColour = true;
    const bool ok = qt ? vorla::imaging_qt::LoadImageFileWithQt(path, loaded, reason)
                       : vorla::imaging_qt::LoadImageFile(path, loaded, reason);
    benchmark::DoNotOptimize(ok);
  }
}
void BM_OpenPngForWindow(benchmark::State& state) { OpenForWindow(state, false); }
void BM_OpenPngForWindowWithQt(benchmark::State& state) { OpenForWindow(state, true); }
BENCHMARK(BM_OpenPngForWindow)
    ->Args({24, 0})
    ->Args({24, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenPngForWindowWithQt)
    ->Args({24, 0})
    ->Args({24, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

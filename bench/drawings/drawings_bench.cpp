// SPDX-License-Identifier: GPL-3.0-or-later
// vorla_drawings_bench: the drawing reader's accuracy on drawings generated
// on the program's own blank (tools/gen_solar_images/drawing_synth.h) and
// its speed on a scan of about 3300 x 2300 pixels (figures in
// bench/README.md).
//   --accuracy [--count N] [--seed S]   N drawings per resolution
//   --speed [FILE]                       FILE (a scan) or a generated one

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "base/constants.h"
#include "drawing_synth.h"
#include "drawings/drawing_disk.h"
#include "drawings/drawing_marks.h"
#include "imaging/pixel_to_sun.h"

namespace {

struct Scan {
  vorla::imaging::ImageBuffer Image;
  std::vector<unsigned char> Rgb;
};

// BT.709 luminance and the colour, as the image layer reads a picture.
Scan ScanOf(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  Scan s;
  s.Image.Resize(rgb.width(), rgb.height());
  s.Rgb.resize(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()) * 3);
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* line = rgb.constScanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      const uchar* c = line + 3 * x;
      s.Image.At(x, y) = vorla::kLumaR * c[0] + vorla::kLumaG * c[1] + vorla::kLumaB * c[2];
      std::copy(c, c + 3, s.Rgb.begin() + 3 * (static_cast<std::ptrdiff_t>(y) * rgb.width() + x));
    }
  }
  return s;
}

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double AngleDeg(double lat1, double lon1, double lat2, double lon2) {
  const double a = vorla::DegToRad(lat1), b = vorla::DegToRad(lat2);
  const double c = std::sin(a) * std::sin(b) +
                   std::cos(a) * std::cos(b) * std::cos(vorla::DegToRad(lon2 - lon1));
  return vorla::kDegPerRad * std::acos(std::clamp(c, -1.0, 1.0));
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

int Accuracy(int count, std::uint64_t seed) {
  std::printf(
      "| dpi | drawings | disk error max (%% of radius) | spots found | false features | "
      "position median / max (deg) | within 0.3 deg | g exact | f exact |\n"
      "|---|---|---|---|---|---|---|---|---|\n");
  for (const double dpi : {200.0, 300.0, 400.0}) {
    int drawings = 0, gExact = 0, fExact = 0, falseFeatures = 0;
    std::size_t spots = 0, found = 0;
    double diskMax = 0;
    std::vector<double> errors;
    for (int n = 0; n < count; ++n) {
      const std::uint64_t s = seed + static_cast<std::uint64_t>(n);
      vorla::synth::DrawingPlan plan = vorla::synth::RandomDrawingPlan(s, 3 + n % 6);
      plan.Dpi = dpi;
      plan.Seed = s;
      QImage picture;
      vorla::synth::DrawingTruth truth;
      std::string error;
      if (!vorla::synth::RenderDrawing(plan, picture, truth, error)) continue;
      const Scan scan = ScanOf(picture);
      ++drawings;
      vorla::drawings::DrawingDiskWorkspace ws;
      vorla::drawings::DrawingDisk disk;
      if (vorla::drawings::FindDrawingDisk(vorla::imaging::ViewOf(scan.Image), disk, ws)) {
        diskMax = 1e9;
        continue;
      }
      const auto& t = truth.Disk;
      diskMax = std::max(
          {diskMax,
           std::hypot(disk.Disk.CentreX - t.CentreX, disk.Disk.CentreY - t.CentreY) / t.Radius,
           std::fabs(disk.Disk.Radius - t.Radius) / t.Radius});
      vorla::drawings::DrawingInput in;
      in.Base.Image = vorla::imaging::ViewOf(scan.Image);
      in.Base.Disk = disk.Disk;
      in.Base.Orientation = vorla::OrientationOfFlipMirror(false, false);
      in.Base.HaveInstant = true;
      in.Base.Sun = plan.Sheet.Sun;
      in.Rgb = scan.Rgb.data();
      in.LineWidthPx = disk.LineWidthPx;
      const auto r = vorla::drawings::DetectDrawingMarks(in, vorla::detection::DetectionOptions{});
      gExact += r.Counts.Groups == truth.Groups;
      fExact += r.Counts.Spots == truth.Spots;
      if (r.Counts.Groups != truth.Groups || r.Counts.Spots != truth.Spots) {
        std::fprintf(stderr, "seed %llu at %.0f dpi: g %d f %d, drawn g %d f %d\n",
                     static_cast<unsigned long long>(s), dpi, r.Counts.Groups, r.Counts.Spots,
                     truth.Groups, truth.Spots);
      }
      std::vector<bool> used(r.Features.size(), false);
      for (const auto& g : plan.Groups) {
        for (const auto& sp : g.Spots) {
          ++spots;
          double x = 0, y = 0;
          for (const auto& p : sp.DotPx) x += p.X / sp.DotPx.size(), y += p.Y / sp.DotPx.size();
          const auto at = vorla::imaging::SunOfPixel(x, y, t, in.Base.Orientation, plan.Sheet.Sun);
          double best = 1e9;
          std::size_t k = 0;
          for (std::size_t i = 0; i < r.Features.size(); ++i) {
            const double a = AngleDeg(r.Features[i].Latitude, r.Features[i].Longitude,
                                      at.Position.Latitude, at.Position.Longitude);
            if (a < best) best = a, k = i;
          }
          if (best < 1.0 && !used[k]) {
            used[k] = true;
            ++found;
            errors.push_back(best);
          }
        }
      }
      falseFeatures += static_cast<int>(std::count(used.begin(), used.end(), false));
    }
    const auto close =
        std::count_if(errors.begin(), errors.end(), [](double e) { return e <= 0.3; });
    std::printf(
        "| %.0f | %d | %.3f | %zu / %zu | %d | %.3f / %.3f | %td / %zu | %d / %d | %d / %d |\n",
        dpi, drawings, 100 * diskMax, found, spots, falseFeatures, Median(errors),
        errors.empty() ? 0.0 : *std::max_element(errors.begin(), errors.end()), close,
        errors.size(), gExact, drawings, fExact, drawings);
  }
  return 0;
}

int Speed(const char* file) {
  QImage picture;
  if (file != nullptr) {
    if (!picture.load(QString::fromUtf8(file))) {
      std::fprintf(stderr, "vorla_drawings_bench: cannot read %s\n", file);
      return 2;
    }
  } else {
    vorla::synth::DrawingPlan plan = vorla::synth::RandomDrawingPlan(5, 7);
    plan.Dpi = 280;  // A4 at 2315 x 3274 pixels: the pixels of a 3300 x 2300 scan
    vorla::synth::DrawingTruth truth;
    std::string error;
    if (!vorla::synth::RenderDrawing(plan, picture, truth, error)) return 2;
  }
  const Scan scan = ScanOf(picture);
  std::vector<double> disk, marks;
  for (int run = 0; run < 9; ++run) {
    vorla::drawings::DrawingDiskWorkspace ws;
    vorla::drawings::DrawingDisk d;
    double t = ThreadMs();
    if (vorla::drawings::FindDrawingDisk(vorla::imaging::ViewOf(scan.Image), d, ws)) return 1;
    disk.push_back(ThreadMs() - t);
    vorla::drawings::DrawingInput in;
    in.Base.Image = vorla::imaging::ViewOf(scan.Image);
    in.Base.Disk = d.Disk;
    in.Rgb = scan.Rgb.size() == 3 * static_cast<std::size_t>(picture.width()) *
                                    static_cast<std::size_t>(picture.height())
                 ? scan.Rgb.data()
                 : nullptr;
    in.LineWidthPx = d.LineWidthPx;
    t = ThreadMs();
    const auto r = vorla::drawings::DetectDrawingMarks(in, vorla::detection::DetectionOptions{});
    marks.push_back(ThreadMs() - t);
    if (run == 0) std::printf("features %zu\n", r.Features.size());
  }
  std::printf("%d x %d: disk %.1f ms, marks %.1f ms (median of 9, one thread)\n", picture.width(),
              picture.height(), Median(disk), Median(marks));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // the blank's letters need the fonts
  int count = 20;
  std::uint64_t seed = 1;
  bool accuracy = false, speed = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--accuracy") {
      accuracy = true;
    } else if (a == "--speed") {
      speed = true;
    } else if (a == "--count" && i + 1 < argc) {
      count = std::atoi(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = static_cast<std::uint64_t>(std::atoll(argv[++i]));
    } else if (speed && file == nullptr) {
      file = argv[i];
    } else {
      std::fputs("usage: vorla_drawings_bench --accuracy [--count N] [--seed S] | --speed [FILE]\n",
                 stderr);
      return 2;
    }
  }
  if (accuracy) return Accuracy(count, seed);
  if (speed) return Speed(file);
  std::fputs("usage: vorla_drawings_bench --accuracy [--count N] [--seed S] | --speed [FILE]\n",
             stderr);
  return 2;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// vorla_gen_drawings: observers' drawings on the program's own blank with
// known spots, and their truth, for the drawing reader's benchmark and
// the README's picture. Deterministic from the seed.

#include <QGuiApplication>
#include <QImage>

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "drawing_synth.h"

namespace {

const char kUsage[] =
    "usage: vorla_gen_drawings --out DIR [--count N] [--seed N] [--dpi D] [--groups G] [--plain]\n"
    "       [--code] [--photo MAXTILT]\n"
    "--plain: no paper texture and no noise (small files for pictures).\n"
    "--code: the blank with its registration marks and QR code.\n"
    "--photo: each drawing photographed (3000 x 4000) at a random tilt up to\n"
    "MAXTILT degrees (0-45), the page on a dark table under uneven light;\n"
    "DIR/photos.csv (file,tilt,axis,roll,h0..h8) gives the map from the scan's\n"
    "pixels, in which truth.csv and dots.csv stay, to the photograph's.\n"
    "Writes DIR/drawing_NNN.jpg (scans at quality 90), DIR/truth.csv\n"
    "(file,width,height,centre_x,centre_y,radius,line_width,groups,spots) and\n"
    "DIR/dots.csv (file,group,spot,x,y: every dot's centre), pixels with the\n"
    "centre of the top-left pixel at 0,0.\n";

std::string Number(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <typename T>
bool Parse(std::string_view text, T& out) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // the blank's letters need the fonts
  std::filesystem::path out;
  int count = 10, groups = 5;
  std::uint64_t seed = 1;
  double dpi = 300;
  bool plain = false, code = false;
  double maxTilt = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--out" && more) {
      out = argv[++i];
    } else if (arg == "--plain") {
      plain = true;
    } else if (arg == "--code") {
      code = true;
    } else if (arg == "--photo" && more && Parse(argv[i + 1], maxTilt) && maxTilt >= 0 &&
               maxTilt <= 45) {
      ++i;
    } else if (arg == "--count" && more && Parse(argv[i + 1], count)) {
      ++i;
    } else if (arg == "--groups" && more && Parse(argv[i + 1], groups)) {
      ++i;
    } else if (arg == "--seed" && more && Parse(argv[i + 1], seed)) {
      ++i;
    } else if (arg == "--dpi" && more && Parse(argv[i + 1], dpi)) {
      ++i;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (out.empty() || count < 1 || groups < 1 || !(dpi >= 50 && dpi <= 1200)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  std::ofstream truth(out / "truth.csv", std::ios::binary);
  std::ofstream dots(out / "dots.csv", std::ios::binary);
  if (ec || !truth || !dots) {
    std::fprintf(stderr, "vorla_gen_drawings: %s: cannot write\n", out.string().c_str());
    return 2;
  }
  std::ofstream photos;
  if (maxTilt >= 0) {
    photos.open(out / "photos.csv", std::ios::binary);
    photos << "file,tilt,axis,roll,h0,h1,h2,h3,h4,h5,h6,h7,h8\r\n";
  }
  truth << "file,width,height,centre_x,centre_y,radius,line_width,groups,spots\r\n";
  dots << "file,group,spot,x,y\r\n";
  for (int n = 0; n < count; ++n) {
    vorla::synth::DrawingPlan plan = vorla::synth::RandomDrawingPlan(seed + n, groups);
    plan.Dpi = dpi;
    plan.Seed = seed + n;
    if (plain) plan.NoiseSigma = 0, plan.Texture = false;
    plan.Code = code;
    QImage image;
    vorla::synth::DrawingTruth t;
    std::string error;
    if (!vorla::synth::RenderDrawing(plan, image, t, error)) {
      std::fprintf(stderr, "vorla_gen_drawings: %s\n", error.c_str());
      return 2;
    }
    char name[32];
    std::snprintf(name, sizeof name, "drawing_%03d.jpg", n);
    if (maxTilt >= 0) {
      const vorla::synth::PhotoPlan p = vorla::synth::RandomPhotoPlan(seed + n, maxTilt);
      QImage photo;
      std::array<double, 9> h{};
      vorla::synth::PhotographDrawing(image, dpi, p, photo, h);
      photos << name << ',' << Number(p.TiltDeg) << ',' << Number(p.TiltAxisDeg) << ','
             << Number(p.RollDeg);
      for (const double v : h) photos << ',' << Number(v);
      photos << "\r\n";
      if (!photo.save(QString::fromStdString((out / name).string()), "JPEG", 90)) {
        std::fprintf(stderr, "vorla_gen_drawings: %s: cannot write\n", name);
        return 2;
      }
    } else if (!image.save(QString::fromStdString((out / name).string()), "JPEG", 90)) {
      std::fprintf(stderr, "vorla_gen_drawings: %s: cannot write\n", name);
      return 2;
    }
    truth << name << ',' << image.width() << ',' << image.height() << ',' << Number(t.Disk.CentreX)
          << ',' << Number(t.Disk.CentreY) << ',' << Number(t.Disk.Radius) << ','
          << Number(t.LineWidthPx) << ',' << t.Groups << ',' << t.Spots << "\r\n";
    for (std::size_t g = 0; g < plan.Groups.size(); ++g) {
      for (std::size_t s = 0; s < plan.Groups[g].Spots.size(); ++s) {
        for (const auto& p : plan.Groups[g].Spots[s].DotPx) {
          dots << name << ',' << g + 1 << ',' << s + 1 << ',' << Number(p.X) << ',' << Number(p.Y)
               << "\r\n";
        }
      }
    }
  }
  return 0;
}

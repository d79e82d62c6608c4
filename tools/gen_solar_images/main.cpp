// SPDX-License-Identifier: GPL-3.0-or-later
// vorla_gen_solar_images: writes synthetic solar images with a known disk
// centre and radius, and a truth file, for the disk finder's accuracy and
// speed benchmarks and for test fixtures. Deterministic from the seed.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "image_files.h"
#include "scenes.h"
#include "solar_synth.h"

namespace {

using vorla::synth::ImageSpec;

// Turns command-line options into a list of image specs, then renders and writes them one after
// another with a truth table beside them. main settles every spec before Generate touches the
// disk, so a bad option or kind leaves no partial output. Generate takes each spec through a fixed
// chain of picture steps and records the centre and radius from its scene, not values measured in
// the pixels. Exit codes are 0 for success, 2 for bad usage or an output place that cannot be set
// up, and 1 for a failed write.
constexpr int kDefaultPerKind = 14;

const char kUsage[] =
    "usage: vorla_gen_solar_images --out DIR [--seed N] [--per-kind N] [--kinds K1,K2,...]\n"
    "       vorla_gen_solar_images --out DIR --fixtures\n"
    "       vorla_gen_solar_images --out DIR --speed [--seed N]\n"
    "       vorla_gen_solar_images --out DIR --detection-example\n"
    "       vorla_gen_solar_images --list-kinds\n"
    "Writes the images and DIR/truth.csv (file,kind,width,height,centre_x,centre_y,radius;\n"
    "pixels, x right, y down, the centre of the top-left pixel at 0,0).\n";

// Gives the shortest decimal text that reads back as the same double, with a point whatever the
// locale, so a decimal comma cannot split a CSV field. Such text is far shorter than 64
// characters.
std::string Number(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Succeeds only if the number uses up the whole text: "12x", "" and "+5" fail, as does a value out
// of range for T.
template <typename T>
bool ParseInteger(std::string_view text, T& out) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Drops empty pieces: "clean,,cut," gives clean and cut, and "," gives an empty list.
std::vector<std::string> SplitComma(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find(',', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) out.emplace_back(text.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

int Generate(const std::vector<ImageSpec>& plans, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "vorla_gen_solar_images: %s: %s\n", folder.string().c_str(),
                 ec.message().c_str());
    return 2;
  }
  const std::filesystem::path truth_path = folder / "truth.csv";
  // Binary mode keeps the CRLF row ends below the same on every platform; text mode on Windows
  // would turn them into CR CR LF.
  std::ofstream truth(truth_path, std::ios::binary);
  if (!truth) {
    std::fprintf(stderr, "vorla_gen_solar_images: %s: cannot write\n", truth_path.string().c_str());
    return 2;
  }
  truth << "file,kind,width,height,centre_x,centre_y,radius\r\n";
  for (const ImageSpec& plan : plans) {
    const vorla::synth::Scene& s = plan.scene;
    vorla::synth::Planes planes = vorla::synth::RenderScene(s);
    // The order matters: darkening comes before the blur so that it is softened with the disk, and
    // noise after it so that the grain stays sharp from pixel to pixel.
    vorla::synth::DarkenSide(s, plan.dark_side, planes);
    vorla::synth::BlurPlanes(planes, s.blur_sigma);
    vorla::synth::Random noise(plan.noise_seed);
    vorla::synth::AddNoiseAndFinish(s, noise, planes);
    vorla::synth::AddArtefacts(s, plan.artefacts, planes);
    const std::string path = (folder / plan.name).string();
    const std::string error = vorla::synth::WriteImage(planes, plan, path);
    if (!error.empty()) {
      std::fprintf(stderr, "vorla_gen_solar_images: %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
    // A row follows only a successful write, so after a failure the table lists just the images
    // finished before it.
    truth << plan.name << ',' << plan.kind << ',' << s.width << ',' << s.height << ','
          << Number(s.centre_x) << ',' << Number(s.centre_y) << ',' << Number(s.radius) << "\r\n";
  }
  truth.close();
  // Rows are buffered, so a full disk may show only once close has flushed them.
  if (!truth) {
    std::fprintf(stderr, "vorla_gen_solar_images: %s: cannot write\n", truth_path.string().c_str());
    return 1;
  }
  std::fprintf(stderr, "vorla_gen_solar_images: %zu images and truth.csv in %s\n", plans.size(),
               folder.string().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::uint64_t seed = 1;
  int per_kind = kDefaultPerKind;
  std::vector<std::string> kinds = vorla::synth::Kinds();
  bool fixtures = false;
  bool speed = false;
  bool detectionExample = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that lacks its value matches none of the branches that need one and ends as an
    // unknown argument.
    const bool has_value = i + 1 < argc;
    if (arg == "--out" && has_value) {
      out = argv[++i];
    } else if (arg == "--seed" && has_value) {
      if (!ParseInteger(std::string_view(argv[++i]), seed)) {
        std::fprintf(stderr, "vorla_gen_solar_images: bad --seed %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "--per-kind" && has_value) {
      if (!ParseInteger(std::string_view(argv[++i]), per_kind) || per_kind < 1) {
        std::fprintf(stderr, "vorla_gen_solar_images: bad --per-kind %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "--kinds" && has_value) {
      kinds = SplitComma(argv[++i]);
    } else if (arg == "--fixtures") {
      fixtures = true;
    } else if (arg == "--speed") {
      speed = true;
    } else if (arg == "--detection-example") {
      detectionExample = true;
    } else if (arg == "--list-kinds") {
      for (const std::string& k : vorla::synth::Kinds()) std::printf("%s\n", k.c_str());
      return 0;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "vorla_gen_solar_images: unknown argument %s\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (out.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<ImageSpec> plans;
  // The first mode in this chain wins if several are given; the fixtures and the detection example
  // ignore the seed.
  if (fixtures) {
    plans = vorla::synth::FixtureSpecs();
  } else if (speed) {
    plans = vorla::synth::SpeedSpecs(seed);
  } else if (detectionExample) {
    plans.push_back(vorla::synth::DetectionExamplePlan());
  } else {
    for (const std::string& kind : kinds) {
      for (int i = 0; i < per_kind; ++i) {
        ImageSpec plan;
        // Each image draws from its own seed, kind and index, so changing the kinds or the count
        // leaves the other images as they were.
        if (!vorla::synth::MakeImageSpec(kind, i, seed, plan)) {
          std::fprintf(stderr, "vorla_gen_solar_images: unknown kind %s\n", kind.c_str());
          return 2;
        }
        plans.push_back(std::move(plan));
      }
    }
  }
  return Generate(plans, out);
}

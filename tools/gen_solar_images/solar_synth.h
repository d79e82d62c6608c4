// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Synthetic full-disk solar images with a known centre and radius, for
// measuring how well the disk finder does. Window-free: plain values in,
// planes of floats out; the files are written by image_files.h.
//
// Pixel convention (as everywhere in the program): x to the right, y
// downwards, the centre of the top-left pixel at (0, 0); pixel (i, j)
// covers [i - 0.5, i + 0.5] x [j - 0.5, j + 0.5].

#include <array>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace vorla::synth {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Deterministic random numbers, the same on every machine and library:
// SplitMix64 (Steele, Lea & Flood, "Fast splittable pseudorandom number
// generators", OOPSLA 2014) and Gaussian deviates by the Box-Muller
// transform (Box & Muller, Ann. Math. Stat. 29, 1958). The standard
// library's distributions are not used because their output differs
// between implementations.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  double Uniform();  // [0, 1)
  double Uniform(double low, double high);
  int Integer(int low, int high);  // low..high inclusive
  double Gaussian();               // mean 0, standard deviation 1

 private:
  std::uint64_t state_;
  double spare_ = 0;
  bool has_spare_ = false;
};

// Mixes several numbers into one seed (SplitMix64 finaliser on each).
std::uint64_t MixSeed(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0);

// Quadratic limb-darkening law I(mu)/I(1) = 1 - u (1 - mu) - v (1 - mu)^2
// (e.g. Cox (ed.), Allen's Astrophysical Quantities, 4th ed., 2000, solar
// limb darkening; u = 0.6, v = 0 is the Eddington approximation
// I(mu)/I(1) = (2 + 3 mu) / 5).
struct LimbDarkening {
  double u = 0.6;
  double v = 0.0;
};

// A sunspot: projected position on the disk in units of the radius
// (0, 0 the centre, y down), umbra and penumbra radii in units of the
// radius measured on the solar surface (foreshortened by mu on the disk),
// and their intensities relative to the photosphere around them.
struct Spot {
  double x = 0, y = 0;
  double umbra = 0.01, penumbra = 0.025;
  double umbra_level = 0.25, penumbra_level = 0.8;
  double ragged = 0.1;  // relative ripple of the penumbra's edge
  double phase = 0;     // of that ripple
};

// A facula: a bright patch near the limb, elongated along it; position as
// for a spot, sizes (one standard deviation) in units of the radius on the
// solar surface, contrast at the limb (it grows as 1 - mu).
struct Facula {
  double x = 0, y = 0;
  double along = 0.02, across = 0.006;
  double contrast = 0.2;
};

enum class Polarity { kNormal, kNegative };

struct Scene {
  int width = 512, height = 512;
  int channels = 1;                                         // 1 grey, 3 RGB
  double centre_x = 255.5, centre_y = 255.5, radius = 200;  // pixels
  std::array<LimbDarkening, 3> limb{};
  std::array<double, 3> disk_level{{0.8, 0.8, 0.8}};  // at disk centre, 0..1
  std::array<double, 3> sky_level{{0.02, 0.02, 0.02}};
  std::vector<Spot> spots;
  std::vector<Facula> faculae;
  // Thin cloud: a multiplicative brightness gradient across the frame,
  // relative change from the frame's centre to its corner, and its direction.
  double gradient = 0, gradient_angle = 0;
  // Light scattered by thin cloud round the disk, relative to the disk
  // centre's level: a step seen through a Laplace (exponential) kernel of
  // scale aureole_scale pixels, so it is continuous and smooth at the limb.
  double aureole = 0, aureole_scale = 20;
  // Vignetting: 1 - vignetting * (distance / half diagonal)^2 about the
  // optical centre (vignette_x, vignette_y).
  double vignetting = 0, vignette_x = 0, vignette_y = 0;
  double blur_sigma = 0;                  // Gaussian seeing blur, pixels
  double snr = 0;                         // at the disk centre; 0: no shot noise
  double read_noise = 0;                  // standard deviation, 0..1 scale
  Polarity polarity = Polarity::kNormal;  // negative: 1 - value
  double negative_white = 0.95;           // the sky's level in a negative
  int supersample = 16;                   // per side, in the limb's pixels
};

// The picture as floats 0..1, one plane per channel, rows from the top.
struct Planes {
  int width = 0, height = 0, channels = 0;
  std::vector<float> data;  // channel-major: data[(c * height + y) * width + x]
  float& At(int c, int x, int y) {
    return data[(static_cast<std::size_t>(c) * height + y) * width + x];
  }
  float At(int c, int x, int y) const {
    return data[(static_cast<std::size_t>(c) * height + y) * width + x];
  }
};

// Draws the scene without noise: the disk's area coverage of each pixel
// is exact to 1 / supersample^2 (the limb's pixels are supersampled on a
// regular grid, the others sampled at their centre), so the drawn disk's
// edge sits on the true circle.
Planes RenderScene(const Scene& scene);

// Gaussian blur of every plane, kernel cut at 4 sigma, edges clamped.
void BlurPlanes(Planes& planes, double sigma);

// Photon (shot) noise as a Gaussian of variance proportional to the signal
// (the normal approximation of the Poisson distribution at these counts),
// scaled so that the disk centre has the scene's signal-to-noise ratio,
// plus Gaussian read noise; then the negative if asked, and clipping to 0..1.
void AddNoiseAndFinish(const Scene& scene, Random& random, Planes& planes);

// The fraction of the limb's circumference that falls outside the frame
// [-0.5, width - 0.5] x [-0.5, height - 0.5], from `samples` points.
double FractionOutside(double centre_x, double centre_y, double radius, int width, int height,
                       int samples = 3600);

}  // namespace vorla::synth

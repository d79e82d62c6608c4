// SPDX-License-Identifier: GPL-3.0-or-later
#include "solar_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorla::synth {

namespace {

// Half the diagonal of a pixel: a pixel whose centre is farther than this
// from the limb lies wholly on one side of it.
constexpr double kHalfPixelDiagonal = 0.7072;

// Width (pixels, on either side) over which a spot's or a facula's edge
// goes from one level to the other.
constexpr double kFeatureEdgePixels = 0.7;

double Smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

double LimbDarkeningAt(const LimbDarkening& law, double mu) {
  const double q = 1.0 - mu;
  return 1.0 - law.u * q - law.v * q * q;
}

// mu = cos(heliocentric angle) of a point at `rho` radii from the centre of
// an orthographic disk.
double MuAt(double rho) { return std::sqrt(std::max(0.0, 1.0 - rho * rho)); }

struct Box {
  int x0, y0, x1, y1;  // inclusive; empty when x0 > x1 or y0 > y1
};

Box PixelBox(const Scene& s, double fx, double fy, double half_extent_radii) {
  const double px = s.centre_x + fx * s.radius;
  const double py = s.centre_y + fy * s.radius;
  const double e = half_extent_radii * s.radius + 2.0;
  return Box{std::max(0, static_cast<int>(std::floor(px - e))),
             std::max(0, static_cast<int>(std::floor(py - e))),
             std::min(s.width - 1, static_cast<int>(std::ceil(px + e))),
             std::min(s.height - 1, static_cast<int>(std::ceil(py + e)))};
}

// Multiplies `factor` (one value per pixel) by a spot's darkening. The spot
// is a circle on the solar surface, seen foreshortened by mu along the
// radius through it (orthographic projection).
void DrawSpot(const Scene& s, const Spot& spot, std::vector<float>& factor) {
  const double dist = std::hypot(spot.x, spot.y);
  const double mu = std::max(0.02, MuAt(dist));
  const double er_x = dist > 1e-9 ? spot.x / dist : 1.0;
  const double er_y = dist > 1e-9 ? spot.y / dist : 0.0;
  const double edge = kFeatureEdgePixels / s.radius;
  const Box box = PixelBox(s, spot.x, spot.y, spot.penumbra * (1.0 + spot.ragged) + edge);
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      const double dx = (x - s.centre_x) / s.radius - spot.x;
      const double dy = (y - s.centre_y) / s.radius - spot.y;
      const double radial = (dx * er_x + dy * er_y) / mu;
      const double tangential = -dx * er_y + dy * er_x;
      const double rho = std::hypot(radial, tangential);
      const double angle = std::atan2(tangential, radial);
      const double ripple =
          0.6 * std::sin(7.0 * angle + spot.phase) + 0.4 * std::sin(3.0 * angle + 2.0 * spot.phase);
      const double penumbra = spot.penumbra * (1.0 + spot.ragged * ripple);
      const double in_penumbra = Smoothstep(penumbra + edge, penumbra - edge, rho);
      const double in_umbra = Smoothstep(spot.umbra + edge, spot.umbra - edge, rho);
      double f = 1.0 + in_penumbra * (spot.penumbra_level - 1.0);
      f += in_umbra * (spot.umbra_level - f);
      factor[static_cast<std::size_t>(y) * s.width + x] *= static_cast<float>(f);
    }
  }
}

// Multiplies `factor` by a facula's brightening: a Gaussian patch on the
// surface, elongated along the limb, of contrast growing as 1 - mu.
void DrawFacula(const Scene& s, const Facula& fac, std::vector<float>& factor) {
  const double dist = std::hypot(fac.x, fac.y);
  const double mu = std::max(0.02, MuAt(dist));
  const double er_x = dist > 1e-9 ? fac.x / dist : 1.0;
  const double er_y = dist > 1e-9 ? fac.y / dist : 0.0;
  const Box box = PixelBox(s, fac.x, fac.y, 4.0 * std::max(fac.along, fac.across));
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      const double px = (x - s.centre_x) / s.radius;
      const double py = (y - s.centre_y) / s.radius;
      const double dx = px - fac.x;
      const double dy = py - fac.y;
      const double across = (dx * er_x + dy * er_y) / mu / fac.across;
      const double along = (-dx * er_y + dy * er_x) / fac.along;
      const double g = std::exp(-0.5 * (across * across + along * along));
      const double local_mu = MuAt(std::hypot(px, py));
      factor[static_cast<std::size_t>(y) * s.width + x] *=
          static_cast<float>(1.0 + fac.contrast * (1.0 - local_mu) * g);
    }
  }
}

}  // namespace

std::uint64_t Random::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

double Random::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

double Random::Uniform(double low, double high) { return low + (high - low) * Uniform(); }

int Random::Integer(int low, int high) {
  const auto span = static_cast<std::uint64_t>(high - low + 1);
  return low + static_cast<int>(Next() % span);
}

double Random::Gaussian() {
  if (has_spare_) {
    has_spare_ = false;
    return spare_;
  }
  double u1 = Uniform();
  while (u1 <= 0.0) u1 = Uniform();
  const double u2 = Uniform();
  const double m = std::sqrt(-2.0 * std::log(u1));
  spare_ = m * std::sin(2.0 * std::numbers::pi * u2);
  has_spare_ = true;
  return m * std::cos(2.0 * std::numbers::pi * u2);
}

std::uint64_t MixSeed(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  Random r(a);
  std::uint64_t h = r.Next();
  Random r2(h ^ b);
  h = r2.Next();
  Random r3(h ^ c);
  return r3.Next();
}

Planes RenderScene(const Scene& s) {
  Planes out;
  out.width = s.width;
  out.height = s.height;
  out.channels = s.channels;
  out.data.assign(static_cast<std::size_t>(s.channels) * s.width * s.height, 0.0f);

  std::vector<float> factor(static_cast<std::size_t>(s.width) * s.height, 1.0f);
  for (const Spot& spot : s.spots) DrawSpot(s, spot, factor);
  for (const Facula& fac : s.faculae) DrawFacula(s, fac, factor);

  const int n = std::max(1, s.supersample);
  const double half_diagonal = 0.5 * std::hypot(s.width, s.height);
  const double frame_x = 0.5 * (s.width - 1);
  const double frame_y = 0.5 * (s.height - 1);
  const double grad_c = std::cos(s.gradient_angle);
  const double grad_s = std::sin(s.gradient_angle);
  const double r = s.radius;

  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const double dx = x - s.centre_x;
      const double dy = y - s.centre_y;
      const double d = std::hypot(dx, dy);
      // Disk light per channel, already weighted by the area covered.
      std::array<double, 3> disk{};
      if (d <= r - kHalfPixelDiagonal) {
        const double mu = MuAt(d / r);
        for (int c = 0; c < s.channels; ++c) disk[c] = LimbDarkeningAt(s.limb[c], mu);
      } else if (d < r + kHalfPixelDiagonal) {
        for (int j = 0; j < n; ++j) {
          const double sy = dy + (j + 0.5) / n - 0.5;
          for (int i = 0; i < n; ++i) {
            const double sx = dx + (i + 0.5) / n - 0.5;
            const double rho2 = (sx * sx + sy * sy) / (r * r);
            if (rho2 >= 1.0) continue;
            const double mu = std::sqrt(1.0 - rho2);
            for (int c = 0; c < s.channels; ++c) disk[c] += LimbDarkeningAt(s.limb[c], mu);
          }
        }
        for (int c = 0; c < s.channels; ++c) disk[c] /= static_cast<double>(n) * n;
      }
      const double f = factor[static_cast<std::size_t>(y) * s.width + x];
      double scatter = 0.0;
      if (s.aureole > 0.0) {
        scatter = d >= r ? 0.5 * std::exp(-(d - r) / s.aureole_scale)
                         : 1.0 - 0.5 * std::exp(-(r - d) / s.aureole_scale);
        scatter *= s.aureole;
      }
      double transmission = 1.0;
      if (s.gradient != 0.0) {
        transmission *=
            1.0 + s.gradient * ((x - frame_x) * grad_c + (y - frame_y) * grad_s) / half_diagonal;
      }
      if (s.vignetting != 0.0) {
        const double q = std::hypot(x - s.vignette_x, y - s.vignette_y) / half_diagonal;
        transmission *= 1.0 - s.vignetting * q * q;
      }
      for (int c = 0; c < s.channels; ++c) {
        const double v = s.disk_level[c] * (disk[c] * f + scatter) + s.sky_level[c];
        out.At(c, x, y) = static_cast<float>(v * transmission);
      }
    }
  }
  return out;
}

void BlurPlanes(Planes& planes, double sigma) {
  if (sigma <= 0.0) return;
  const int half = static_cast<int>(std::ceil(4.0 * sigma));
  std::vector<double> kernel(2 * half + 1);
  double sum = 0.0;
  for (int k = -half; k <= half; ++k) {
    kernel[k + half] = std::exp(-0.5 * k * k / (sigma * sigma));
    sum += kernel[k + half];
  }
  for (double& k : kernel) k /= sum;
  const int w = planes.width;
  const int h = planes.height;
  std::vector<float> line(std::max(w, h));
  for (int c = 0; c < planes.channels; ++c) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double acc = 0.0;
        for (int k = -half; k <= half; ++k)
          acc += kernel[k + half] * planes.At(c, std::clamp(x + k, 0, w - 1), y);
        line[x] = static_cast<float>(acc);
      }
      for (int x = 0; x < w; ++x) planes.At(c, x, y) = line[x];
    }
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        double acc = 0.0;
        for (int k = -half; k <= half; ++k)
          acc += kernel[k + half] * planes.At(c, x, std::clamp(y + k, 0, h - 1));
        line[y] = static_cast<float>(acc);
      }
      for (int y = 0; y < h; ++y) planes.At(c, x, y) = line[y];
    }
  }
}

void AddNoiseAndFinish(const Scene& s, Random& random, Planes& planes) {
  for (int c = 0; c < planes.channels; ++c) {
    const double shot = s.snr > 0.0 ? s.disk_level[c] / (s.snr * s.snr) : 0.0;
    const double read2 = s.read_noise * s.read_noise;
    for (int y = 0; y < planes.height; ++y) {
      for (int x = 0; x < planes.width; ++x) {
        double v = planes.At(c, x, y);
        const double var = std::max(0.0, v) * shot + read2;
        if (var > 0.0) v += std::sqrt(var) * random.Gaussian();
        if (s.polarity == Polarity::kNegative) v = s.negative_white - v;
        planes.At(c, x, y) = static_cast<float>(std::clamp(v, 0.0, 1.0));
      }
    }
  }
}

double FractionOutside(double cx, double cy, double radius, int width, int height, int samples) {
  int outside = 0;
  for (int k = 0; k < samples; ++k) {
    const double a = 2.0 * std::numbers::pi * (k + 0.5) / samples;
    const double x = cx + radius * std::cos(a);
    const double y = cy + radius * std::sin(a);
    if (x < -0.5 || x > width - 0.5 || y < -0.5 || y > height - 0.5) ++outside;
  }
  return static_cast<double>(outside) / samples;
}

}  // namespace vorla::synth

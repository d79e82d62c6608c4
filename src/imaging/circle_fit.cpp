// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/circle_fit.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"

namespace vorla::imaging {

namespace {

constexpr int kGaussNewtonIterations = 50;
// Gauss-Newton steps between two reweightings.
constexpr int kStepsPerRound = 4;
constexpr int kReweightRounds = 8;

double Distance(const Point2& p, const Circle& c) {
  const double dx = p.X - c.CentreX, dy = p.Y - c.CentreY;
  return std::sqrt(dx * dx + dy * dy);
}

double WeightOf(std::span<const double> weights, std::size_t i) {
  return weights.empty() ? 1.0 : weights[i];
}

// Solves the symmetric 3x3 system a x = b by Gaussian elimination with
// partial pivoting. False when singular.
bool Solve3(double a[3][3], double b[3], double x[3]) {
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 3; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (!(std::fabs(a[pivot][col]) > 1e-300)) return false;
    if (pivot != col) {
      for (int c = 0; c < 3; ++c) std::swap(a[col][c], a[pivot][c]);
      std::swap(b[col], b[pivot]);
    }
    for (int r = col + 1; r < 3; ++r) {
      const double f = a[r][col] / a[col][col];
      for (int c = col; c < 3; ++c) a[r][c] -= f * a[col][c];
      b[r] -= f * b[col];
    }
  }
  for (int r = 2; r >= 0; --r) {
    double s = b[r];
    for (int c = r + 1; c < 3; ++c) s -= a[r][c] * x[c];
    x[r] = s / a[r][r];
  }
  return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

double Median(std::span<double> values) {
  if (values.empty()) return 0;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
  return values[mid];
}

// Gauss-Newton on the weighted geometric distances, at most `iterations`
// steps, until a step moves the circle by less than 1e-10 of its radius.
bool GaussNewton(std::span<const Point2> points, std::span<const double> weights, int iterations,
                 Circle& inOut) {
  Circle c = inOut;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    double jtj[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double jtr[3] = {0, 0, 0};
    std::int32_t n = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double w = WeightOf(weights, i);
      if (!(w > 0)) continue;
      const double dx = points[i].X - c.CentreX, dy = points[i].Y - c.CentreY;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (!(d > 0)) continue;
      const double j[3] = {-dx / d, -dy / d, -1.0};
      const double r = d - c.Radius;
      for (int p = 0; p < 3; ++p) {
        for (int q = 0; q < 3; ++q) jtj[p][q] += w * j[p] * j[q];
        jtr[p] -= w * j[p] * r;
      }
      ++n;
    }
    if (n < 3) return false;
    double step[3];
    if (!Solve3(jtj, jtr, step)) return false;
    c.CentreX += step[0];
    c.CentreY += step[1];
    c.Radius += step[2];
    if (!(c.Radius > 0) || !std::isfinite(c.CentreX) || !std::isfinite(c.CentreY)) return false;
    const double size = std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]);
    if (size < 1e-10 * (1.0 + c.Radius)) break;
  }
  inOut = c;
  return true;
}

}  // namespace

bool CircleThroughThree(Point2 a, Point2 b, Point2 c, Circle& out) {
  const double bx = b.X - a.X, by = b.Y - a.Y;
  const double cx = c.X - a.X, cy = c.Y - a.Y;
  const double d = 2.0 * (bx * cy - by * cx);
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  // Relative test: the doubled triangle area against the squared sides.
  if (!(std::fabs(d) > 1e-12 * std::max(b2, c2))) return false;
  const double ux = (cy * b2 - by * c2) / d;
  const double uy = (bx * c2 - cx * b2) / d;
  out.CentreX = a.X + ux;
  out.CentreY = a.Y + uy;
  out.Radius = std::sqrt(ux * ux + uy * uy);
  return std::isfinite(out.Radius);
}

bool FitCircleAlgebraic(std::span<const Point2> points, std::span<const double> weights,
                        Circle& out) {
  double sw = 0, mx = 0, my = 0;
  std::int32_t n = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double w = WeightOf(weights, i);
    if (!(w > 0)) continue;
    sw += w;
    mx += w * points[i].X;
    my += w * points[i].Y;
    ++n;
  }
  if (n < 3) return false;
  mx /= sw;
  my /= sw;
  // Normal equations of z + D x + E y + F = 0 with z = x^2 + y^2.
  double suu = 0, suv = 0, svv = 0, su = 0, sv = 0, suz = 0, svz = 0, sz = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double w = WeightOf(weights, i);
    if (!(w > 0)) continue;
    const double u = points[i].X - mx, v = points[i].Y - my, z = u * u + v * v;
    suu += w * u * u;
    suv += w * u * v;
    svv += w * v * v;
    su += w * u;
    sv += w * v;
    suz += w * u * z;
    svz += w * v * z;
    sz += w * z;
  }
  double a[3][3] = {{suu, suv, su}, {suv, svv, sv}, {su, sv, sw}};
  double b[3] = {-suz, -svz, -sz};
  double x[3];
  if (!Solve3(a, b, x)) return false;
  const double cu = -x[0] / 2, cv = -x[1] / 2;
  const double r2 = cu * cu + cv * cv - x[2];
  if (!(r2 > 0)) return false;
  out.CentreX = mx + cu;
  out.CentreY = my + cv;
  out.Radius = std::sqrt(r2);
  return true;
}

bool RefineCircleGeometric(std::span<const Point2> points, std::span<const double> weights,
                           Circle& inOut) {
  return GaussNewton(points, weights, kGaussNewtonIterations, inOut);
}

bool FitCircleToPoints(std::span<const Point2> points, Circle& out, double& rms) {
  if (points.size() < 3) return false;
  Circle c;
  if (points.size() == 3) {
    if (!CircleThroughThree(points[0], points[1], points[2], c)) return false;
  } else {
    if (!FitCircleAlgebraic(points, {}, c)) return false;
    if (!RefineCircleGeometric(points, {}, c)) return false;
  }
  double s = 0;
  for (const Point2& p : points) {
    const double r = Distance(p, c) - c.Radius;
    s += r * r;
  }
  rms = std::sqrt(s / static_cast<double>(points.size()));
  out = c;
  return true;
}

bool FitCircleRobust(std::span<const Point2> points, std::span<double> weights,
                     std::span<double> scratch, double minScale, Circle& inOut, double& rms,
                     std::int32_t& kept) {
  const std::size_t n = points.size();
  if (n < 3 || weights.size() < n || scratch.size() < n) return false;
  Circle c = inOut;
  for (int round = 0; round < kReweightRounds; ++round) {
    for (std::size_t i = 0; i < n; ++i) {
      scratch[i] = std::fabs(Distance(points[i], c) - c.Radius);
    }
    const double scale = std::max(minScale, kMadToSigma * Median(scratch.first(n)));
    const double limit = kTukeyBiweightC * scale;
    std::int32_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double r = Distance(points[i], c) - c.Radius;
      const double u = r / limit;
      weights[i] = std::fabs(u) < 1.0 ? (1.0 - u * u) * (1.0 - u * u) : 0.0;
      if (weights[i] > 0) ++count;
    }
    if (count < 3) return false;
    Circle next = c;
    if (!GaussNewton(points, weights.first(n), kStepsPerRound, next)) return false;
    const double moved = std::fabs(next.CentreX - c.CentreX) + std::fabs(next.CentreY - c.CentreY) +
                         std::fabs(next.Radius - c.Radius);
    c = next;
    if (moved < 1e-6 * scale) break;
  }
  double s = 0;
  std::int32_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(weights[i] > 0)) continue;
    const double r = Distance(points[i], c) - c.Radius;
    s += r * r;
    ++count;
  }
  if (count < 3) return false;
  rms = std::sqrt(s / count);
  kept = count;
  inOut = c;
  return true;
}

}  // namespace vorla::imaging

// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawings/homography.h"

#include <algorithm>
#include <cmath>

namespace vorla::drawings {
namespace {

using Matrix9 = std::array<std::array<double, 9>, 9>;

// Four pairs are met to this share of the points' spread (rounding only).
constexpr double kExactFit = 1e-6;

// The similarity that moves points to their centroid and scales their mean
// distance from it to sqrt(2), as a 3 x 3 matrix (rows first).
bool Normalising(const imaging::Point2* p, std::size_t n, std::array<double, 9>& t) {
  double cx = 0, cy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(p[i].X) || !std::isfinite(p[i].Y)) return false;
    cx += p[i].X;
    cy += p[i].Y;
  }
  cx /= static_cast<double>(n);
  cy /= static_cast<double>(n);
  double mean = 0;
  for (std::size_t i = 0; i < n; ++i) mean += std::hypot(p[i].X - cx, p[i].Y - cy);
  mean /= static_cast<double>(n);
  if (!(mean > 0)) return false;
  const double s = std::sqrt(2.0) / mean;
  t = {s, 0, -s * cx, 0, s, -s * cy, 0, 0, 1};
  return true;
}

std::array<double, 9> Multiply(const std::array<double, 9>& a, const std::array<double, 9>& b) {
  std::array<double, 9> c{};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      double sum = 0;
      for (int j = 0; j < 3; ++j) sum += a[3 * r + j] * b[3 * j + k];
      c[3 * r + k] = sum;
    }
  }
  return c;
}

bool Inverse3(const std::array<double, 9>& m, std::array<double, 9>& out) {
  const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7],
               i = m[8];
  const double co0 = e * i - f * h, co1 = f * g - d * i, co2 = d * h - e * g;
  const double det = a * co0 + b * co1 + c * co2;
  double scale = 0;
  for (const double v : m) scale = std::max(scale, std::fabs(v));
  if (!(std::fabs(det) > 1e-14 * scale * scale * scale)) return false;
  const double k = 1.0 / det;
  out = {co0 * k, (c * h - b * i) * k, (b * f - c * e) * k,
         co1 * k, (a * i - c * g) * k, (c * d - a * f) * k,
         co2 * k, (b * g - a * h) * k, (a * e - b * d) * k};
  return true;
}

// The eigenvector of the smallest eigenvalue of a symmetric 9 x 9 matrix,
// by cyclic Jacobi rotations (Golub & Van Loan, Matrix Computations, 8.5).
std::array<double, 9> SmallestEigenvector(Matrix9 a) {
  Matrix9 v{};
  for (int i = 0; i < 9; ++i) v[i][i] = 1;
  for (int sweep = 0; sweep < 60; ++sweep) {
    double off = 0, total = 0;
    for (int p = 0; p < 9; ++p) {
      for (int q = 0; q < 9; ++q) {
        total += a[p][q] * a[p][q];
        if (p != q) off += a[p][q] * a[p][q];
      }
    }
    if (off <= 1e-30 * total) break;
    for (int p = 0; p < 8; ++p) {
      for (int q = p + 1; q < 9; ++q) {
        if (a[p][q] == 0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t =
            (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < 9; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 9; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 9; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  int best = 0;
  for (int i = 1; i < 9; ++i) {
    if (a[i][i] < a[best][best]) best = i;
  }
  std::array<double, 9> out{};
  for (int k = 0; k < 9; ++k) out[k] = v[k][best];
  return out;
}

}  // namespace

// The homography from point pairs by the normalised direct linear
// transformation (Hartley & Zisserman, Multiple View Geometry in Computer
// Vision, 2nd ed., 2003, algorithm 4.2): each set moved to its centroid and
// scaled to a mean distance of sqrt(2); two rows of the system A h = 0 a
// pair; h the right singular vector of A of the least singular value (here
// the eigenvector of the least eigenvalue of A^T A); the map taken back
// through the two normalisations. Units are those of the points (sheet mm
// in, image pixels out, as the reader uses it).
bool HomographyFromPoints(const imaging::Point2* from, const imaging::Point2* to, std::size_t n,
                          Homography& out) {
  if (n < 4) return false;
  std::array<double, 9> t1{}, t2{}, t2inv{};
  if (!Normalising(from, n, t1) || !Normalising(to, n, t2) || !Inverse3(t2, t2inv)) return false;
  Matrix9 ata{};
  for (std::size_t i = 0; i < n; ++i) {
    const double x = t1[0] * from[i].X + t1[2], y = t1[4] * from[i].Y + t1[5];
    const double u = t2[0] * to[i].X + t2[2], v = t2[4] * to[i].Y + t2[5];
    const double rows[2][9] = {{0, 0, 0, -x, -y, -1, v * x, v * y, v},
                               {x, y, 1, 0, 0, 0, -u * x, -u * y, -u}};
    for (const auto& row : rows) {
      for (int p = 0; p < 9; ++p) {
        for (int q = 0; q < 9; ++q) ata[p][q] += row[p] * row[q];
      }
    }
  }
  const std::array<double, 9> hn = SmallestEigenvector(ata);
  std::array<double, 9> h = Multiply(t2inv, Multiply(hn, t1));
  if (!(std::fabs(h[8]) > 0)) return false;
  for (double& v : h) v /= h[8];
  for (const double v : h) {
    if (!std::isfinite(v)) return false;
  }
  // Three of four points on a line leave a singular map.
  std::array<double, 9> unused{};
  if (!Inverse3(h, unused)) return false;
  // Four pairs determine the map exactly: a set that leaves it undetermined
  // (three points on a line) gives one that misses some of them.
  Homography fitted;
  fitted.H = h;
  const double spread = std::sqrt(2.0) / t2[0];  // the image points' mean distance
  for (std::size_t i = 0; i < n; ++i) {
    double x = 0, y = 0;
    if (!MapPoint(fitted, from[i].X, from[i].Y, x, y)) return false;
    if (n == 4 && !(std::hypot(x - to[i].X, y - to[i].Y) <= kExactFit * spread)) return false;
  }
  out.H = h;
  return true;
}

bool MapPoint(const Homography& h, double x, double y, double& outX, double& outY) {
  const auto& m = h.H;
  const double w = m[6] * x + m[7] * y + m[8];
  if (!(std::fabs(w) > 1e-12)) return false;
  outX = (m[0] * x + m[1] * y + m[2]) / w;
  outY = (m[3] * x + m[4] * y + m[5]) / w;
  return std::isfinite(outX) && std::isfinite(outY);
}

bool InvertHomography(const Homography& h, Homography& out) {
  std::array<double, 9> inv{};
  if (!Inverse3(h.H, inv) || !(std::fabs(inv[8]) > 0)) return false;
  for (double& v : inv) v /= inv[8];
  out.H = inv;
  return true;
}

}  // namespace vorla::drawings

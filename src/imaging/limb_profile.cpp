// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/limb_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/constants.h"

namespace vorla::imaging {

namespace {

constexpr int kParameters = 5;       // b0, b1, a0, a1, a2
constexpr int kCellsPerStep = 5;     // fine cells per profile step
constexpr double kKernelSigmas = 5;  // the Gaussian is cut this far out
constexpr double kMinBlur = 0.2, kMaxBlur = 6.0;
constexpr double kMaxOffset = 5.0;
constexpr int kIterations = 30;
constexpr double kFiniteStep = 1e-3;
// Ridge added to the linear normal equations, relative to their diagonal:
// near the limb mu and mu^2 are nearly proportional on a large disk.
constexpr double kRidge = 1e-10;

// Solves the n x n system a x = b (a overwritten) by Gaussian elimination
// with partial pivoting. False when singular.
bool SolveN(double* a, double* b, double* x, int n) {
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r) {
      if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col])) pivot = r;
    }
    if (!(std::fabs(a[pivot * n + col]) > 1e-300)) return false;
    if (pivot != col) {
      for (int c = 0; c < n; ++c) std::swap(a[col * n + c], a[pivot * n + c]);
      std::swap(b[col], b[pivot]);
    }
    for (int r = col + 1; r < n; ++r) {
      const double f = a[r * n + col] / a[col * n + col];
      for (int c = col; c < n; ++c) a[r * n + c] -= f * a[col * n + c];
      b[r] -= f * b[col];
    }
  }
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int c = r + 1; c < n; ++c) s -= a[r * n + c] * x[c];
    x[r] = s / a[r * n + r];
  }
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(x[i])) return false;
  }
  return true;
}

struct Grid {
  double T0, Step, Radius;
  std::size_t Samples;
  double CellLo;  // left end of the first fine cell
  double Cell;    // fine cell width
  std::size_t Cells;
};

// The residual of the best linear coefficients at (offset, blur) into
// `residual`; returns the sum of squares (infinite when singular).
double Evaluate(std::span<const double> p, const Grid& g, double offset, double blur,
                LimbProfileWorkspace& ws, std::vector<double>& residual) {
  const double edge = offset;  // the limb, relative to the circle
  const double limbRadius = g.Radius + edge;
  // Disk share and mu of each fine cell (at the middle of its part inside).
  for (std::size_t m = 0; m < g.Cells; ++m) {
    const double lo = g.CellLo + static_cast<double>(m) * g.Cell;
    const double hi = lo + g.Cell;
    double share = 0, mid = 0;
    if (hi <= edge) {
      share = 1;
      mid = lo + 0.5 * g.Cell;
    } else if (lo < edge) {
      share = (edge - lo) / g.Cell;
      mid = 0.5 * (lo + edge);
    }
    ws.Weight[m] = share;
    const double q = (g.Radius + mid) / limbRadius;
    ws.Mu[m] = share > 0 ? std::sqrt(std::max(0.0, 1.0 - q * q)) : 0.0;
  }
  // Gaussian weights by the offset between a sample and a cell, in cells.
  const auto reach = static_cast<std::int64_t>(std::ceil(kKernelSigmas * blur / g.Cell));
  ws.Kernel.resize(static_cast<std::size_t>(2 * reach + 1));
  double total = 0;
  for (std::int64_t d = -reach; d <= reach; ++d) {
    const double u = static_cast<double>(d) * g.Cell;
    const double w = std::exp(-0.5 * u * u / (blur * blur));
    ws.Kernel[static_cast<std::size_t>(d + reach)] = w;
    total += w;
  }
  for (double& w : ws.Kernel) w /= total;

  double ata[kParameters * kParameters] = {};
  double atp[kParameters] = {};
  for (std::size_t k = 0; k < g.Samples; ++k) {
    const double t = g.T0 + static_cast<double>(k) * g.Step;
    // The cell whose middle is at t.
    const auto centre = static_cast<std::int64_t>(std::llround((t - g.CellLo) / g.Cell - 0.5));
    double s0 = 0, s1 = 0, s2 = 0;
    for (std::int64_t d = -reach; d <= reach; ++d) {
      const std::int64_t m = centre - d;
      if (m < 0 || m >= static_cast<std::int64_t>(g.Cells)) continue;
      const auto mi = static_cast<std::size_t>(m);
      const double w = ws.Kernel[static_cast<std::size_t>(d + reach)] * ws.Weight[mi];
      if (w == 0) continue;
      const double mu = ws.Mu[mi];
      s0 += w;
      s1 += w * mu;
      s2 += w * mu * mu;
    }
    double* col = ws.Columns.data() + k * kParameters;
    col[0] = 1;
    col[1] = t;
    col[2] = s0;
    col[3] = s1;
    col[4] = s2;
    for (int i = 0; i < kParameters; ++i) {
      atp[i] += col[i] * p[k];
      for (int j = 0; j < kParameters; ++j) ata[i * kParameters + j] += col[i] * col[j];
    }
  }
  for (int i = 0; i < kParameters; ++i) ata[i * kParameters + i] *= 1.0 + kRidge;
  double c[kParameters];
  if (!SolveN(ata, atp, c, kParameters)) return INFINITY;
  double sum = 0;
  for (std::size_t k = 0; k < g.Samples; ++k) {
    const double* col = ws.Columns.data() + k * kParameters;
    double model = 0;
    for (int i = 0; i < kParameters; ++i) model += c[i] * col[i];
    residual[k] = p[k] - model;
    sum += residual[k] * residual[k];
  }
  return sum;
}

}  // namespace

bool FitLimbProfile(std::span<const double> profile, double t0, double step, double radius,
                    LimbProfileWorkspace& ws, double& offset, double& blur) {
  const std::size_t n = profile.size();
  if (n < 2 * kParameters || !(step > 0) || !(radius > 2 * kMaxOffset)) return false;
  Grid g;
  g.T0 = t0;
  g.Step = step;
  g.Radius = radius;
  g.Samples = n;
  g.Cell = step / kCellsPerStep;
  // Cells from well inside the first sample to beyond the last, so that the
  // widest blur sees whole neighbourhoods.
  const double margin = kKernelSigmas * kMaxBlur + kMaxOffset;
  g.CellLo = t0 - margin - 0.5 * g.Cell;
  const double hi = t0 + static_cast<double>(n - 1) * step + margin;
  g.Cells = static_cast<std::size_t>(std::ceil((hi - g.CellLo) / g.Cell));
  ws.Mu.resize(g.Cells);
  ws.Weight.resize(g.Cells);
  ws.Columns.resize(n * kParameters);
  ws.Residual.resize(n);
  ws.Trial.resize(n);
  ws.JacobianD.resize(n);
  ws.JacobianS.resize(n);
  ws.Kernel.reserve(static_cast<std::size_t>(2 * std::ceil(kKernelSigmas * kMaxBlur / g.Cell) + 3));

  double d = std::clamp(offset, -kMaxOffset, kMaxOffset);
  double s = std::clamp(blur, kMinBlur, kMaxBlur);
  double cost = Evaluate(profile, g, d, s, ws, ws.Residual);
  if (!std::isfinite(cost)) return false;
  double lambda = 1e-3;
  bool settled = false;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    // Forward differences of the residual in offset and blur.
    const double cd = Evaluate(profile, g, d + kFiniteStep, s, ws, ws.JacobianD);
    const double cs = Evaluate(profile, g, d, s + kFiniteStep, ws, ws.JacobianS);
    if (!std::isfinite(cd) || !std::isfinite(cs)) return false;
    double jj[4] = {0, 0, 0, 0}, jr[2] = {0, 0};
    for (std::size_t k = 0; k < n; ++k) {
      const double a = (ws.JacobianD[k] - ws.Residual[k]) / kFiniteStep;
      const double b = (ws.JacobianS[k] - ws.Residual[k]) / kFiniteStep;
      jj[0] += a * a;
      jj[1] += a * b;
      jj[3] += b * b;
      jr[0] -= a * ws.Residual[k];
      jr[1] -= b * ws.Residual[k];
    }
    jj[2] = jj[1];
    bool improved = false;
    for (int tries = 0; tries < 10 && !improved; ++tries) {
      double m[4] = {jj[0] * (1 + lambda), jj[1], jj[2], jj[3] * (1 + lambda)};
      double r[2] = {jr[0], jr[1]};
      double delta[2];
      if (!SolveN(m, r, delta, 2)) {
        lambda *= 10;
        continue;
      }
      const double nd = std::clamp(d + delta[0], -kMaxOffset, kMaxOffset);
      const double ns = std::clamp(s + delta[1], kMinBlur, kMaxBlur);
      const double trial = Evaluate(profile, g, nd, ns, ws, ws.Trial);
      if (trial < cost) {
        const double moved = std::fabs(nd - d) + std::fabs(ns - s);
        d = nd;
        s = ns;
        cost = trial;
        std::swap(ws.Residual, ws.Trial);
        lambda = std::max(1e-7, lambda * 0.3);
        improved = true;
        if (moved < 1e-5) settled = true;
      } else {
        lambda *= 10;
      }
    }
    if (!improved || settled) {
      settled = true;
      break;
    }
  }
  if (!settled) return false;
  offset = d;
  blur = s;
  return true;
}

}  // namespace vorla::imaging

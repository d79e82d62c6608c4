// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawings/sheet_reader.h"

#include <zbar.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

namespace vorla::drawings {
namespace {

using imaging::ImageView;
using imaging::Point2;

// A mark is looked for this far (mm of the sheet) each way from where the
// points known put it, and further by this share of its distance from
// them, up to the most.
constexpr double kMarkSearchMm = 12.0;
constexpr double kMarkSearchGrowth = 0.3;
constexpr double kMostMarkSearchMm = 110.0;
// A mark's area may differ from the expected one by these factors (the
// threshold's half-darkness edge, blur, foreshortening across the mark).
constexpr double kLeastMarkArea = 0.35;
constexpr double kMostMarkArea = 2.5;
// A square seen at any angle fills at least half of its bounding box; a
// letter's strokes fill less.
constexpr double kLeastMarkFill = 0.4;
// Area over the square root of the second moments' determinant: 12 for
// a filled square seen at any angle, less for letters and strokes.
constexpr double kLeastMarkSolidity = 10.5;
// The ink must be darker than the paper by this share of the paper.
constexpr double kLeastMarkContrast = 0.3;
// The code's corners through the map of the marks must fall within this
// many mm of where the decoder saw them.
constexpr double kMostCodeMismatchMm = 2.0;
// The rectified sheet reaches this many radii from the disk's centre.
constexpr double kRectifiedRadii = 1.3;
// Its scale, pixels per mm, kept within these.
constexpr double kLeastPxPerMm = 1.0;
constexpr double kMostPxPerMm = 50.0;
constexpr std::int32_t kMostRectifiedSide = 12000;
// The circle finder's disk is taken when it agrees with the printed one
// within this share of the radius.
constexpr double kRefineShareOfRadius = 0.01;
// The width of the blank's printed limb, mm (grid/sheet.h's kLimbLineMm:
// the sheets lie above this layer).
constexpr double kPrintedLimbMm = 0.35;

struct ScannerDeleter {
  void operator()(zbar::zbar_image_scanner_t* s) const { zbar::zbar_image_scanner_destroy(s); }
};
struct ImageDeleter {
  void operator()(zbar::zbar_image_t* i) const { zbar::zbar_image_destroy(i); }
};

// The luminance as 8 bits for the decoder: scaled from its range (taken on
// a sparse grid) to 0..255, no data as white.
void GreyCopy(const ImageView& im, std::vector<std::uint8_t>& grey) {
  float lo = std::numeric_limits<float>::infinity(), hi = -lo;
  for (std::int32_t y = 0; y < im.Height; y += 7) {
    const float* row = im.Row(y);
    for (std::int32_t x = 0; x < im.Width; x += 7) {
      if (std::isfinite(row[x])) lo = std::min(lo, row[x]), hi = std::max(hi, row[x]);
    }
  }
  if (!(hi > lo)) lo = 0, hi = 255;
  const float scale = 255.0f / (hi - lo);
  grey.resize(static_cast<std::size_t>(im.Width) * static_cast<std::size_t>(im.Height));
  for (std::int32_t y = 0; y < im.Height; ++y) {
    const float* row = im.Row(y);
    std::uint8_t* out =
        grey.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(im.Width);
    for (std::int32_t x = 0; x < im.Width; ++x) {
      const float v = std::isfinite(row[x]) ? (row[x] - lo) * scale : 255.0f;
      out[x] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
    }
  }
}

// The blank's QR code decoded by libzbar's scanner (zbar_scan_image on an
// 8-bit Y800 copy; its QR reader follows ISO/IEC 18004) and its text read
// strictly (ParseSheetCode). The first code that reads as the blank's
// wins; any other code found makes the status kRefused. Corners in pixels
// as zbar gives them.
CodeStatus DecodeCode(const ImageView& im, SheetRegistration& out,
                      std::vector<std::uint8_t>& grey) {
  if (im.Width <= 0 || im.Height <= 0) return CodeStatus::kNone;
  GreyCopy(im, grey);
  std::unique_ptr<zbar::zbar_image_scanner_t, ScannerDeleter> scanner(
      zbar::zbar_image_scanner_create());
  std::unique_ptr<zbar::zbar_image_t, ImageDeleter> image(zbar::zbar_image_create());
  if (!scanner || !image) return CodeStatus::kNone;
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(im.Width),
                            static_cast<unsigned>(im.Height));
  zbar::zbar_image_set_data(image.get(), grey.data(), grey.size(), nullptr);
  if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0) return CodeStatus::kNone;
  CodeStatus status = CodeStatus::kNone;
  for (const zbar::zbar_symbol_t* sym = zbar::zbar_image_first_symbol(image.get()); sym != nullptr;
       sym = zbar::zbar_symbol_next(sym)) {
    if (zbar::zbar_symbol_get_type(sym) != zbar::ZBAR_QRCODE) continue;
    status = CodeStatus::kRefused;
    const char* data = zbar::zbar_symbol_get_data(sym);
    const unsigned length = zbar::zbar_symbol_get_data_length(sym);
    if (data == nullptr || length > kSheetCodeMaxChars ||
        zbar::zbar_symbol_get_loc_size(sym) != 4) {
      continue;
    }
    SheetCode code;
    if (!ParseSheetCode(std::string_view(data, length), code)) continue;
    out.Payload = code;
    for (unsigned i = 0; i < 4; ++i) {
      out.CodeCornersPx[i] = Point2{static_cast<double>(zbar::zbar_symbol_get_loc_x(sym, i)),
                                    static_cast<double>(zbar::zbar_symbol_get_loc_y(sym, i))};
    }
    return CodeStatus::kRead;
  }
  return status;
}

// The code's corners on the sheet in the order zbar gives them: top left,
// bottom left, bottom right, top right of the symbol.
std::array<Point2, 4> CodeCornersMm(const SheetCode& c) {
  const double x = c.CodeCorner.X, y = c.CodeCorner.Y, s = c.CodeSideMm;
  return {Point2{x, y}, Point2{x, y + s}, Point2{x + s, y + s}, Point2{x + s, y}};
}

// The affine map (linear least squares over the n >= 3 points, Gauss's
// normal equations) from `from` to `to` (sheet mm to pixels), as a
// homography with last row 0 0 1: u = a x + b y + c and v alike, solved by
// Cramer's rule about the points' centroid.
bool AffineFromPoints(const Point2* from, const Point2* to, std::size_t n, Homography& out) {
  if (n < 3) return false;
  double mx = 0, my = 0, mu = 0, mv = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += from[i].X, my += from[i].Y, mu += to[i].X, mv += to[i].Y;
  }
  const double dn = static_cast<double>(n);
  mx /= dn, my /= dn, mu /= dn, mv /= dn;
  double sxx = 0, sxy = 0, syy = 0, sxu = 0, syu = 0, sxv = 0, syv = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = from[i].X - mx, y = from[i].Y - my;
    const double u = to[i].X - mu, v = to[i].Y - mv;
    sxx += x * x, sxy += x * y, syy += y * y;
    sxu += x * u, syu += y * u, sxv += x * v, syv += y * v;
  }
  const double det = sxx * syy - sxy * sxy;
  if (!(det > 1e-12 * (sxx + syy) * (sxx + syy))) return false;
  const double a = (sxu * syy - syu * sxy) / det, b = (syu * sxx - sxu * sxy) / det;
  const double c = (sxv * syy - syv * sxy) / det, d = (syv * sxx - sxv * sxy) / det;
  out.H = {a, b, mu - a * mx - b * my, c, d, mv - c * mx - d * my, 0, 0, 1};
  return std::isfinite(out.H[2]) && std::isfinite(out.H[5]);
}

// Pixels per mm of the map about a sheet point: the square root of its
// Jacobian's determinant (0 when it cannot be taken).
double LocalScale(const Homography& h, double x, double y) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!MapPoint(h, x, y, x0, y0) || !MapPoint(h, x + 1, y, x1, y1) ||
      !MapPoint(h, x, y + 1, x2, y2)) {
    return 0;
  }
  return std::sqrt(std::fabs((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)));
}

// The centre of one registration mark near `predicted` (pixels), where
// `pxPerMm` is the sheet's scale there. Method: in a window of `searchMm`
// each way, the paper's level (the 0.9 quantile) and the ink's (the
// darkest pixel: the mark may be a small share of the window); pixels
// darker than half-way between are ink; 8-connected components by flood
// fill (Rosenfeld & Pfaltz, J. ACM 13, 471, 1966); the mark is the
// component clear of the window's edge with about the square's area
// (kLeastMarkArea .. kMostMarkArea of it) that fills kLeastMarkFill of its
// bounding box and is solid by its second moments (Hu, IRE Trans. IT-8,
// 179, 1962; kLeastMarkSolidity), the closest in area and place; its
// centre the centroid of its pixels weighted by darkness, pixels (for a
// symmetric blur, the square's centre to a fraction of a pixel).
bool FindMark(const ImageView& im, Point2 predicted, double pxPerMm, double searchMm,
              SheetReaderWorkspace& ws, Point2& centre) {
  const double half = searchMm * pxPerMm;
  const auto x0 = static_cast<std::int32_t>(std::max(0.0, std::floor(predicted.X - half)));
  const auto y0 = static_cast<std::int32_t>(std::max(0.0, std::floor(predicted.Y - half)));
  const auto x1 = static_cast<std::int32_t>(
      std::min(static_cast<double>(im.Width - 1), std::ceil(predicted.X + half)));
  const auto y1 = static_cast<std::int32_t>(
      std::min(static_cast<double>(im.Height - 1), std::ceil(predicted.Y + half)));
  const std::int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
  if (w < 8 || h < 8) return false;
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  ws.Window.resize(n);
  ws.Sorted.clear();
  for (std::int32_t y = 0; y < h; ++y) {
    const float* row = im.Row(y0 + y) + x0;
    for (std::int32_t x = 0; x < w; ++x) {
      const float v = row[x];
      ws.Window[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                static_cast<std::size_t>(x)] = v;
    }
  }
  ws.Sorted.reserve(n);
  for (const float v : ws.Window) {
    if (std::isfinite(v)) ws.Sorted.push_back(v);
  }
  if (ws.Sorted.size() < n / 2) return false;
  const auto at = [&](double q) {
    const auto k = static_cast<std::size_t>(q * static_cast<double>(ws.Sorted.size() - 1));
    std::nth_element(ws.Sorted.begin(), ws.Sorted.begin() + static_cast<std::ptrdiff_t>(k),
                     ws.Sorted.end());
    return ws.Sorted[k];
  };
  const float paper = at(0.9);
  const float ink = *std::min_element(ws.Sorted.begin(), ws.Sorted.end());
  if (!(paper - ink > kLeastMarkContrast * paper)) return false;
  const float threshold = 0.5f * (paper + ink);
  // Labels: 0 light, -1 ink not yet labelled, k > 0 component k.
  ws.Labels.resize(n);
  for (std::size_t i = 0; i < n; ++i) ws.Labels[i] = ws.Window[i] < threshold ? -1 : 0;
  ws.Stack.clear();
  ws.Stack.reserve(n);
  const double expected = kRegistrationMarkMm * kRegistrationMarkMm * pxPerMm * pxPerMm;
  double bestScore = std::numeric_limits<double>::infinity();
  std::int32_t label = 0;
  for (std::size_t seed = 0; seed < n; ++seed) {
    if (ws.Labels[seed] != -1) continue;
    ++label;
    ws.Labels[seed] = label;
    ws.Stack.push_back(static_cast<std::int32_t>(seed));
    std::int64_t area = 0;
    std::int32_t minX = w, minY = h, maxX = -1, maxY = -1;
    double sw = 0, sx = 0, sy = 0;
    double mx = 0, my = 0, mxx = 0, myy = 0, mxy = 0;  // unweighted moments
    while (!ws.Stack.empty()) {
      const std::int32_t i = ws.Stack.back();
      ws.Stack.pop_back();
      const std::int32_t x = i % w, y = i / w;
      ++area;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
      const double weight = std::clamp(
          static_cast<double>((paper - ws.Window[static_cast<std::size_t>(i)]) / (paper - ink)),
          0.0, 1.0);
      sw += weight;
      sx += weight * x;
      sy += weight * y;
      const double fx = x, fy = y;
      mx += fx, my += fy, mxx += fx * fx, myy += fy * fy, mxy += fx * fy;
      for (std::int32_t dy = -1; dy <= 1; ++dy) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
          const std::int32_t nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const std::int32_t j = ny * w + nx;
          if (ws.Labels[static_cast<std::size_t>(j)] != -1) continue;
          ws.Labels[static_cast<std::size_t>(j)] = label;
          ws.Stack.push_back(j);
        }
      }
    }
    if (minX == 0 || minY == 0 || maxX == w - 1 || maxY == h - 1 || !(sw > 0)) continue;
    const double a = static_cast<double>(area);
    if (a < kLeastMarkArea * expected || a > kMostMarkArea * expected) continue;
    const double box = static_cast<double>(maxX - minX + 1) * static_cast<double>(maxY - minY + 1);
    if (a < kLeastMarkFill * box) continue;
    // Solid: a filled square or parallelogram has area / sqrt(det C) = 12
    // for its covariance C (a filled ellipse 4 pi); strokes spread their
    // pixels and score lower.
    const double cx0 = mx / a, cy0 = my / a;
    const double cxx = mxx / a - cx0 * cx0, cyy = myy / a - cy0 * cy0, cxy = mxy / a - cx0 * cy0;
    const double spread = std::sqrt(std::max(0.0, cxx * cyy - cxy * cxy));
    if (!(a >= kLeastMarkSolidity * spread)) continue;
    const double cx = x0 + sx / sw, cy = y0 + sy / sw;
    const double score =
        std::fabs(std::log(a / expected)) + std::hypot(cx - predicted.X, cy - predicted.Y) / half;
    if (score < bestScore) {
      bestScore = score;
      centre = Point2{cx, cy};
    }
  }
  return std::isfinite(bestScore);
}

// Bilinear interpolation of the luminance at (x, y) pixels, the edge's
// value beyond it.
float SampleClamped(const ImageView& im, double x, double y) {
  x = std::clamp(x, 0.0, static_cast<double>(im.Width - 1));
  y = std::clamp(y, 0.0, static_cast<double>(im.Height - 1));
  const auto xa = std::min(static_cast<std::int32_t>(x), im.Width - 2 < 0 ? 0 : im.Width - 2);
  const auto ya = std::min(static_cast<std::int32_t>(y), im.Height - 2 < 0 ? 0 : im.Height - 2);
  const std::int32_t xb = std::min(xa + 1, im.Width - 1), yb = std::min(ya + 1, im.Height - 1);
  const auto fx = static_cast<float>(x - xa), fy = static_cast<float>(y - ya);
  const float* r0 = im.Row(ya);
  const float* r1 = im.Row(yb);
  const float a = r0[xa] + fx * (r0[xb] - r0[xa]);
  const float b = r1[xa] + fx * (r1[xb] - r1[xa]);
  return a + fy * (b - a);
}

}  // namespace

// The blank's code, then its four registration marks: each mark is
// looked for where a map fitted by least squares to the points known so
// far (the code's corners, sheet mm from its text and pixels from the
// decoder, then the marks found: affine, projective once two marks are
// known) puts it, nearest first, in a window that grows with its
// distance from them (the camera's foreshortening bends what the affine
// map leaves out); the four marks' centres give the map of the
// sheet (normalised DLT, drawings/homography.h), checked against the
// code's corners.
const char* ReadSheetRegistration(const ImageView& image, SheetRegistration& out,
                                  SheetReaderWorkspace& ws) {
  out = SheetRegistration{};
  out.Code = DecodeCode(image, out, ws.Grey);
  if (out.Code == CodeStatus::kNone) return "no code on the sheet";
  if (out.Code == CodeStatus::kRefused) return "the QR code on the sheet is not a blank's";
  const std::array<Point2, 4> cornersMm = CodeCornersMm(out.Payload);
  std::array<Point2, 8> knownMm{}, knownPx{};
  std::size_t known = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    knownMm[known] = cornersMm[i];
    knownPx[known] = out.CodeCornersPx[i];
    ++known;
  }
  std::array<Point2, 4> marksMm{};
  for (std::size_t i = 0; i < 4; ++i) {
    marksMm[i] = Point2{out.Payload.Marks[i].X, out.Payload.Marks[i].Y};
  }
  std::array<bool, 4> found{};
  for (int round = 0; round < 4; ++round) {
    // The mark nearest to what is known.
    std::size_t next = 0;
    double nextDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < 4; ++i) {
      if (found[i]) continue;
      double d = std::numeric_limits<double>::infinity();
      for (std::size_t k = 0; k < known; ++k) {
        d = std::min(d, std::hypot(marksMm[i].X - knownMm[k].X, marksMm[i].Y - knownMm[k].Y));
      }
      if (d < nextDistance) nextDistance = d, next = i;
    }
    // Once two marks are known besides the code, the points are spread
    // enough for the projective map (least squares over them all).
    Homography affine;
    if (!(known >= 6 && HomographyFromPoints(knownMm.data(), knownPx.data(), known, affine)) &&
        !AffineFromPoints(knownMm.data(), knownPx.data(), known, affine)) {
      return "the code's corners give no map of the sheet";
    }
    Point2 predicted;
    if (!MapPoint(affine, marksMm[next].X, marksMm[next].Y, predicted.X, predicted.Y)) {
      return "a registration mark is off the image";
    }
    const double scale = LocalScale(affine, marksMm[next].X, marksMm[next].Y);
    const double searchMm =
        std::min(kMarkSearchMm + kMarkSearchGrowth * nextDistance, kMostMarkSearchMm);
    if (!(scale > 0) || !FindMark(image, predicted, scale, searchMm, ws, out.MarksPx[next])) {
      return "a registration mark is not found";
    }
    found[next] = true;
    knownMm[known] = marksMm[next];
    knownPx[known] = out.MarksPx[next];
    ++known;
  }
  if (!HomographyFromPoints(marksMm.data(), out.MarksPx.data(), 4, out.SheetToImage)) {
    return "the registration marks give no map of the sheet";
  }
  double worst = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    double x = 0, y = 0;
    if (!MapPoint(out.SheetToImage, cornersMm[i].X, cornersMm[i].Y, x, y)) {
      return "the registration marks give no map of the sheet";
    }
    worst = std::max(worst, std::hypot(x - out.CodeCornersPx[i].X, y - out.CodeCornersPx[i].Y));
  }
  out.ReprojectionPx = worst;

  const double scale =
      LocalScale(out.SheetToImage, out.Payload.CodeCorner.X, out.Payload.CodeCorner.Y);
  if (!(worst <= kMostCodeMismatchMm * scale)) {
    return "the registration marks do not agree with the code";
  }
  out.HasMarks = true;
  return nullptr;
}

// The sheet resampled through the map by inverse mapping (Wolberg, Digital
// Image Warping, 1990, ch. 3): each pixel of the square grid on the sheet
// (mm) mapped to the image and sampled bilinearly (the colour as well);
// the scale, pixels per mm, is the map's own at the disk's centre, so the
// drawing keeps its resolution. The printed circle is the payload's, on
// the grid, in its pixels.
bool RectifySheet(const ImageView& image, const unsigned char* rgb, const SheetRegistration& reg,
                  RectifiedSheet& out) {
  if (!reg.HasMarks || image.Width < 2 || image.Height < 2) return false;
  const SheetCode& c = reg.Payload;
  const double radiusMm = 0.5 * c.DiskMm;
  const double s =
      std::clamp(LocalScale(reg.SheetToImage, c.Centre.X, c.Centre.Y), kLeastPxPerMm, kMostPxPerMm);
  const double half = kRectifiedRadii * radiusMm;
  const auto side = static_cast<std::int32_t>(std::ceil(2 * half * s));
  if (side < 16 || side > kMostRectifiedSide) return false;
  out.OriginXMm = c.Centre.X - half;
  out.OriginYMm = c.Centre.Y - half;
  out.PxPerMm = s;
  if (!out.Image.Resize(side, side)) return false;
  const std::size_t pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  out.Rgb.clear();
  if (rgb != nullptr) out.Rgb.resize(3 * pixels);
  const auto& h = reg.SheetToImage.H;
  for (std::int32_t j = 0; j < side; ++j) {
    const double ym = out.OriginYMm + j / s;
    float* row = out.Image.Row(j);
    for (std::int32_t i = 0; i < side; ++i) {
      const double xm = out.OriginXMm + i / s;
      const double w = h[6] * xm + h[7] * ym + h[8];
      double x = (h[0] * xm + h[1] * ym + h[2]) / w;
      double y = (h[3] * xm + h[4] * ym + h[5]) / w;
      if (!std::isfinite(x) || !std::isfinite(y)) x = y = 0;  // beyond the horizon
      row[i] = SampleClamped(image, x, y);
      if (rgb == nullptr) continue;
      const double cx = std::clamp(x, 0.0, static_cast<double>(image.Width - 1));
      const double cy = std::clamp(y, 0.0, static_cast<double>(image.Height - 1));
      const auto xa = std::min(static_cast<std::int32_t>(cx), image.Width - 2);
      const auto ya = std::min(static_cast<std::int32_t>(cy), image.Height - 2);
      const double fx = cx - xa, fy = cy - ya;
      const std::size_t stride = static_cast<std::size_t>(image.Width);
      const unsigned char* p00 =
          rgb + 3 * (static_cast<std::size_t>(ya) * stride + static_cast<std::size_t>(xa));
      const unsigned char* p10 = p00 + 3;
      const unsigned char* p01 = p00 + 3 * stride;
      const unsigned char* p11 = p01 + 3;
      unsigned char* o =
          out.Rgb.data() + 3 * (static_cast<std::size_t>(j) * static_cast<std::size_t>(side) +
                                static_cast<std::size_t>(i));
      for (int k = 0; k < 3; ++k) {
        const double a = p00[k] + fx * (p10[k] - p00[k]);
        const double b = p01[k] + fx * (p11[k] - p01[k]);
        o[k] = static_cast<unsigned char>(std::clamp(a + fy * (b - a), 0.0, 255.0) + 0.5);
      }
    }
  }
  out.Disk = imaging::Circle{(c.Centre.X - out.OriginXMm) * s, (c.Centre.Y - out.OriginYMm) * s,
                             radiusMm * s};
  return true;
}

void DiskOfRectifiedSheet(const RectifiedSheet& sheet, DrawingDiskWorkspace& ws, DrawingDisk& out) {
  const imaging::Circle& p = sheet.Disk;
  DrawingDisk found;
  const bool agrees = FindDrawingDisk(ViewOf(sheet.Image), found, ws) == nullptr &&
                      std::hypot(found.Disk.CentreX - p.CentreX, found.Disk.CentreY - p.CentreY) <
                          kRefineShareOfRadius * p.Radius &&
                      std::fabs(found.Disk.Radius - p.Radius) < kRefineShareOfRadius * p.Radius;
  if (agrees) {
    out = found;
    return;
  }
  out = DrawingDisk{};
  out.Disk = p;
  out.LineWidthPx = kPrintedLimbMm * sheet.PxPerMm;
}

}  // namespace vorla::drawings

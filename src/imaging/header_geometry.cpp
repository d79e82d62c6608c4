// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/header_geometry.h"

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

#include "base/constants.h"

namespace vorla::imaging {

namespace {

// TAI - UTC from 1972 on: the first day (days since 1970-01-01) from which
// each whole number of seconds holds (IERS Bulletin C).
struct LeapStep {
  std::int32_t Year, Month, Day, Seconds;
};
constexpr std::array<LeapStep, 28> kLeapSteps = {{
    {1972, 1, 1, 10},  {1972, 7, 1, 11},  {1973, 1, 1, 12},  {1974, 1, 1, 13},
    {1975, 1, 1, 14},  {1976, 1, 1, 15},  {1977, 1, 1, 16},  {1978, 1, 1, 17},
    {1979, 1, 1, 18},  {1980, 1, 1, 19},  {1981, 7, 1, 20},  {1982, 7, 1, 21},
    {1983, 7, 1, 22},  {1985, 7, 1, 23},  {1988, 1, 1, 24},  {1990, 1, 1, 25},
    {1991, 1, 1, 26},  {1992, 7, 1, 27},  {1993, 7, 1, 28},  {1994, 7, 1, 29},
    {1996, 1, 1, 30},  {1997, 7, 1, 31},  {1999, 1, 1, 32},  {2006, 1, 1, 33},
    {2009, 1, 1, 34},  {2012, 7, 1, 35},  {2015, 7, 1, 36},  {2017, 1, 1, 37},
}};

std::chrono::sys_days Days(std::int32_t y, std::int32_t m, std::int32_t d) {
  return std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(static_cast<unsigned>(m)) /
                               std::chrono::day(static_cast<unsigned>(d)));
}

// TAI - UTC at a TAI instant (to the second; the step's own second is not
// told apart). Before 1972: 10 s, the first value.
double TaiMinusUtc(std::chrono::sys_time<std::chrono::milliseconds> t) {
  double seconds = 10;
  for (const LeapStep& s : kLeapSteps) {
    if (t >= Days(s.Year, s.Month, s.Day) + std::chrono::seconds(s.Seconds)) seconds = s.Seconds;
  }
  return seconds;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool Digits(std::string_view s, std::size_t at, std::size_t n, std::int32_t& v) {
  if (at + n > s.size()) return false;
  v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  return true;
}

// "hh:mm:ss[.fff]" at `at` into milliseconds of the day.
bool ParseClock(std::string_view s, std::size_t at, std::int64_t& ms) {
  std::int32_t h = 0, m = 0, sec = 0;
  if (!Digits(s, at, 2, h) || s.size() < at + 8 || s[at + 2] != ':' || !Digits(s, at + 3, 2, m) ||
      s[at + 5] != ':' || !Digits(s, at + 6, 2, sec)) {
    return false;
  }
  if (h > 23 || m > 59 || sec > 60) return false;
  double fraction = 0;
  std::size_t i = at + 8;
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) {
      fraction += (s[i] - '0') * scale;
    }
  }
  ms = ((h * 60LL + m) * 60LL + sec) * 1000LL + std::llround(fraction * 1000.0);
  return true;
}

bool ParseInstant(const FitsHeader& header, UtcInstant& out) {
  const std::string* date = header.Find("DATE-OBS");
  if (date == nullptr) date = header.Find("DATE_OBS");
  if (date == nullptr) return false;
  const std::string_view d = *date;
  std::int32_t y = 0, mo = 0, day = 0;
  if (!Digits(d, 0, 4, y) || d.size() < 10 || d[4] != '-' || !Digits(d, 5, 2, mo) || d[7] != '-' ||
      !Digits(d, 8, 2, day)) {
    return false;
  }
  if (mo < 1 || mo > 12 || day < 1 || day > 31) return false;
  const std::chrono::year_month_day ymd{std::chrono::year(y),
                                        std::chrono::month(static_cast<unsigned>(mo)),
                                        std::chrono::day(static_cast<unsigned>(day))};
  if (!ymd.ok()) return false;
  std::int64_t ms = 0;
  if (d.size() > 10) {
    if (d[10] != 'T' || !ParseClock(d, 11, ms)) return false;
  } else if (const std::string* time = header.Find("TIME-OBS")) {
    if (!ParseClock(*time, 0, ms)) return false;
  }
  using namespace std::chrono;
  sys_time<milliseconds> t = sys_days(ymd) + milliseconds(ms);
  std::string scale = "UTC";
  if (const std::string* s = header.Find("TIMESYS")) scale = Upper(*s);
  if (scale == "TAI") {
    t -= milliseconds(std::llround(TaiMinusUtc(t) * 1000.0));
  } else if (scale == "TT" || scale == "TDT" || scale == "ET") {
    const auto tai = t - milliseconds(std::llround(kTtMinusTaiSec * 1000.0));
    t = tai - milliseconds(std::llround(TaiMinusUtc(tai) * 1000.0));
  } else if (scale == "GPS") {
    const auto tai = t + milliseconds(std::llround(kTaiMinusGpsSec * 1000.0));
    t = tai - milliseconds(std::llround(TaiMinusUtc(tai) * 1000.0));
  } else if (scale != "UTC" && scale != "UT" && !scale.empty()) {
    return false;
  }
  const auto rounded = round<seconds>(t);
  const auto dayStart = floor<days>(rounded);
  const year_month_day outDay{dayStart};
  const hh_mm_ss clock{rounded - dayStart};
  out.Year = static_cast<int>(outDay.year());
  out.Month = static_cast<std::int32_t>(static_cast<unsigned>(outDay.month()));
  out.Day = static_cast<std::int32_t>(static_cast<unsigned>(outDay.day()));
  out.Hour = static_cast<std::int32_t>(clock.hours().count());
  out.Minute = static_cast<std::int32_t>(clock.minutes().count());
  out.Second = static_cast<std::int32_t>(clock.seconds().count());
  return true;
}

// Arcseconds per unit of CUNITi (degrees when not given, as the standard
// says); 0 for a unit that is not an angle.
double ArcsecPerUnit(const FitsHeader& header, int axis) {
  const std::string* unit = header.Find("CUNIT" + std::to_string(axis));
  if (unit == nullptr) return kArcsecPerDeg;
  const std::string u = Upper(*unit);
  if (u == "ARCSEC") return 1.0;
  if (u == "ARCMIN") return 60.0;
  if (u == "DEG") return kArcsecPerDeg;
  if (u == "RAD") return kArcsecPerRad;
  if (u == "MAS") return 1e-3;
  return 0;
}

bool IsLongitude(const std::string& ctype) {
  return ctype.rfind("HPLN", 0) == 0 || ctype == "SOLAR-X" || ctype == "SOLAR_X" ||
         ctype == "SOLARX";
}
bool IsLatitude(const std::string& ctype) {
  return ctype.rfind("HPLT", 0) == 0 || ctype == "SOLAR-Y" || ctype == "SOLAR_Y" ||
         ctype == "SOLARY";
}

}  // namespace

HeaderGeometry GeometryOfHeader(const FitsHeader& header, std::int32_t width,
                                std::int32_t height) {
  HeaderGeometry g;
  g.HasInstant = ParseInstant(header, g.Instant);
  (void)width;

  const std::string* t1 = header.Find("CTYPE1");
  const std::string* t2 = header.Find("CTYPE2");
  if (t1 == nullptr || t2 == nullptr) return g;
  const std::string c1 = Upper(*t1), c2 = Upper(*t2);
  int lon = -1;  // index (0 or 1) of the world axis of solar west
  if (IsLongitude(c1) && IsLatitude(c2)) {
    lon = 0;
  } else if (IsLatitude(c1) && IsLongitude(c2)) {
    lon = 1;
  } else {
    return g;
  }
  const int lat = 1 - lon;

  // The linear transformation: world_i = sum_j M_ij (p_j - CRPIX_j), in arcsec.
  double crpix[2], crval[2], cdelt[2], scale[2];
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    crpix[i] = header.Number("CRPIX" + n).value_or(0.0);
    crval[i] = header.Number("CRVAL" + n).value_or(0.0);
    cdelt[i] = header.Number("CDELT" + n).value_or(1.0);
    scale[i] = ArcsecPerUnit(header, i + 1);
    if (!(scale[i] > 0)) return g;
  }
  double m[2][2];
  const bool hasCd = header.Find("CD1_1") || header.Find("CD1_2") || header.Find("CD2_1") ||
                     header.Find("CD2_2");
  const bool hasPc = header.Find("PC1_1") || header.Find("PC1_2") || header.Find("PC2_1") ||
                     header.Find("PC2_2");
  if (hasPc || (!hasCd && !header.Find("CROTA2"))) {
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        const std::string key = "PC" + std::to_string(i + 1) + "_" + std::to_string(j + 1);
        m[i][j] = cdelt[i] * header.Number(key).value_or(i == j ? 1.0 : 0.0);
      }
    }
  } else if (hasCd) {
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        const std::string key = "CD" + std::to_string(i + 1) + "_" + std::to_string(j + 1);
        m[i][j] = header.Number(key).value_or(0.0);
      }
    }
  } else {
    const double rho = DegToRad(header.Number("CROTA2").value_or(0.0));
    m[0][0] = cdelt[0] * std::cos(rho);
    m[0][1] = -cdelt[1] * std::sin(rho);
    m[1][0] = cdelt[0] * std::sin(rho);
    m[1][1] = cdelt[1] * std::cos(rho);
  }
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) m[i][j] *= scale[i];
  }
  const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  if (!(std::fabs(det) > 0) || !std::isfinite(det)) return g;
  // Pixel offset of a world offset: the inverse matrix.
  auto pixelOffset = [&](double w0, double w1, double& p0, double& p1) {
    p0 = (m[1][1] * w0 - m[0][1] * w1) / det;
    p1 = (-m[1][0] * w0 + m[0][0] * w1) / det;
  };
  double world[2] = {0, 0};
  double nx = 0, ny = 0, wx = 0, wy = 0;
  world[lat] = 1;
  pixelOffset(world[0], world[1], nx, ny);
  world[lat] = 0;
  world[lon] = 1;
  pixelOffset(world[0], world[1], wx, wy);
  // FITS pixel axes as shown: the first to the right, the second upwards.
  g.HasAxes = true;
  g.SolarNorthDeg = std::atan2(-nx, ny) * kDegPerRad;
  // East = -west; east left of north when it lies counter-clockwise of it.
  g.EastLeft = (nx * -wy - ny * -wx) > 0;

  double radiusArcsec = 0;
  if (const auto r = header.Number("RSUN_OBS")) {
    radiusArcsec = *r;
  } else if (const auto ref = header.Number("RSUN_REF"), dist = header.Number("DSUN_OBS");
             ref && dist && *dist > *ref && *ref > 0) {
    radiusArcsec = std::asin(*ref / *dist) * kArcsecPerRad;
  }
  if (radiusArcsec > 0) {
    double dx = 0, dy = 0;
    pixelOffset(-crval[0] * scale[0], -crval[1] * scale[1], dx, dy);
    const double p1 = crpix[0] + dx, p2 = crpix[1] + dy;  // FITS pixels from 1
    g.Disk.CentreX = p1 - 1.0;
    g.Disk.CentreY = static_cast<double>(height) - p2;
    g.Disk.Radius = radiusArcsec / std::sqrt(std::fabs(det));
    g.HasDisk = std::isfinite(g.Disk.CentreX) && std::isfinite(g.Disk.CentreY) &&
                g.Disk.Radius > 0 && std::isfinite(g.Disk.Radius);
  }
  return g;
}

double CelestialNorthDeg(double solarNorthDeg, bool eastLeft, double pDeg) {
  double north = eastLeft ? solarNorthDeg - pDeg : solarNorthDeg + pDeg;
  north = std::fmod(north, 360.0);
  if (north < 0) north += 360.0;
  return north;
}

}  // namespace vorla::imaging

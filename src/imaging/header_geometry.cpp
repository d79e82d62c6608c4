// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/header_geometry.h"

#include <algorithm>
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
    {1972, 1, 1, 10}, {1972, 7, 1, 11}, {1973, 1, 1, 12}, {1974, 1, 1, 13}, {1975, 1, 1, 14},
    {1976, 1, 1, 15}, {1977, 1, 1, 16}, {1978, 1, 1, 17}, {1979, 1, 1, 18}, {1980, 1, 1, 19},
    {1981, 7, 1, 20}, {1982, 7, 1, 21}, {1983, 7, 1, 22}, {1985, 7, 1, 23}, {1988, 1, 1, 24},
    {1990, 1, 1, 25}, {1991, 1, 1, 26}, {1992, 7, 1, 27}, {1993, 7, 1, 28}, {1994, 7, 1, 29},
    {1996, 1, 1, 30}, {1997, 7, 1, 31}, {1999, 1, 1, 32}, {2006, 1, 1, 33}, {2009, 1, 1, 34},
    {2012, 7, 1, 35}, {2015, 7, 1, 36}, {2017, 1, 1, 37},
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

// "hh:mm:ss[.fff]" at `at` into milliseconds of the day; `end` the index
// after it.
bool ParseClock(std::string_view s, std::size_t at, std::int64_t& ms, std::size_t& end) {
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
  end = i;
  ms = ((h * 60LL + m) * 60LL + sec) * 1000LL + std::llround(fraction * 1000.0);
  return true;
}

// A calendar date at the start of `s`: ISO "yyyy-mm-dd", the slashed
// "yyyy/mm/dd" of some archives, the dotted "yyyy.mm.dd" of the JSOC's
// time strings, or the "dd/mm/yy" of FITS headers written before 2000
// (years 1900-1999; FITS Standard 4.0, section 9.1.1). `end` the index
// after it.
bool ParseDay(std::string_view d, std::chrono::year_month_day& ymd, std::size_t& end) {
  std::int32_t y = 0, mo = 0, day = 0;
  if (Digits(d, 0, 4, y) && d.size() >= 10 && (d[4] == '-' || d[4] == '/' || d[4] == '.') &&
      d[7] == d[4] && Digits(d, 5, 2, mo) && Digits(d, 8, 2, day)) {
    end = 10;
  } else if (Digits(d, 0, 2, day) && d.size() >= 8 && d[2] == '/' && d[5] == '/' &&
             Digits(d, 3, 2, mo) && Digits(d, 6, 2, y)) {
    y += 1900;
    end = 8;
  } else {
    return false;
  }
  if (mo < 1 || mo > 12 || day < 1 || day > 31) return false;
  ymd = std::chrono::year_month_day{std::chrono::year(y),
                                    std::chrono::month(static_cast<unsigned>(mo)),
                                    std::chrono::day(static_cast<unsigned>(day))};
  return ymd.ok();
}

using Millis = std::chrono::sys_time<std::chrono::milliseconds>;

// A date with its time of day: "yyyy-mm-ddThh:mm:ss[.f][Z]" (or a blank,
// or the JSOC's '_', between them), followed at most by "Z" or a JSOC time
// scale suffix ("_TAI", "_UTC", "_UT"), which is returned in `scale`.
bool ParseDateTime(std::string_view d, Millis& t, std::string& scale) {
  std::chrono::year_month_day ymd;
  std::size_t at = 0;
  if (!ParseDay(d, ymd, at)) return false;
  if (at >= d.size() || (d[at] != 'T' && d[at] != ' ' && d[at] != '_')) return false;
  std::int64_t ms = 0;
  std::size_t end = 0;
  if (!ParseClock(d, at + 1, ms, end)) return false;
  std::string_view rest = d.substr(end);
  scale.clear();
  if (rest == "Z") rest = {};
  if (!rest.empty() && rest.front() == '_') {
    scale = Upper(rest.substr(1));
    rest = {};
  }
  if (!rest.empty()) return false;
  t = std::chrono::sys_days(ymd) + std::chrono::milliseconds(ms);
  return true;
}

// An instant read in time scale `scale` brought to UTC: UTC and UT as they
// stand; TAI, TT (TDT, ET) and GPS by the leap seconds since 1972. False for
// a scale the program does not know.
bool ToUtc(Millis& t, const std::string& scale) {
  using namespace std::chrono;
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
  return true;
}

// The instant of the observation, from the keywords in this order of trust:
// DATE-OBS with its time of day; DATE_OBS (SOHO's and SDO's spelling) with
// its time; T_OBS (the JSOC's, "yyyy.mm.dd_hh:mm:ss_TAI", the middle of the
// exposure); DATE-OBS (or DATE_OBS) of the day alone with TIME-OBS; MJD-OBS
// (the modified Julian date, JD - 2400000.5); DATE-OBS of the day alone, at
// 0h as the FITS standard reads it. The time scale is that of the value's
// own suffix, else TIMESYS, else UTC (FITS Standard 4.0, section 9.2.1;
// Rots et al., A&A 574, A36, 2015).
bool ParseInstant(const FitsHeader& header, UtcInstant& out) {
  std::string timesys = "UTC";
  if (const std::string* s = header.Find("TIMESYS")) timesys = Upper(*s);
  Millis t{};
  std::string scale;
  bool found = false;
  for (const char* key : {"DATE-OBS", "DATE_OBS", "T_OBS"}) {
    const std::string* v = header.Find(key);
    if (v != nullptr && ParseDateTime(*v, t, scale)) {
      found = true;
      break;
    }
  }
  if (!found) {
    const std::string* date = header.Find("DATE-OBS");
    if (date == nullptr) date = header.Find("DATE_OBS");
    const std::string* time = header.Find("TIME-OBS");
    std::chrono::year_month_day ymd;
    std::size_t end = 0, clockEnd = 0;
    std::int64_t ms = 0;
    scale.clear();
    if (date != nullptr && time != nullptr && ParseDay(*date, ymd, end) && end == date->size() &&
        ParseClock(*time, 0, ms, clockEnd) && clockEnd == time->size()) {
      t = std::chrono::sys_days(ymd) + std::chrono::milliseconds(ms);
      found = true;
    } else if (const auto mjd = header.Number("MJD-OBS"); mjd && *mjd > -100000 && *mjd < 3000000) {
      // MJD 0 is 1858 November 17, 0h.
      const double ms1970 = (*mjd - kMjdOf1970) * kSecondsPerDay * 1000.0;
      t = Millis(std::chrono::milliseconds(std::llround(ms1970)));
      found = true;
    } else if (date != nullptr && ParseDay(*date, ymd, end) && end == date->size()) {
      t = std::chrono::sys_days(ymd);
      found = true;
    }
  }
  if (!found) return false;
  if (!ToUtc(t, scale.empty() ? timesys : scale)) return false;
  using namespace std::chrono;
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

// Arcseconds per unit of CUNITi: degrees when not given, as the FITS
// standard says, except for the SOLAR-X / SOLAR-Y axes of SOHO's
// instruments, whose headers give CDELT in arcseconds without a unit; 0 for
// a unit that is not an angle.
double ArcsecPerUnit(const FitsHeader& header, int axis, bool solarXy) {
  const std::string* unit = header.Find("CUNIT" + std::to_string(axis));
  if (unit == nullptr) return solarXy ? 1.0 : kArcsecPerDeg;
  const std::string u = Upper(*unit);
  if (u == "ARCSEC") return 1.0;
  if (u == "ARCMIN") return 60.0;
  if (u == "DEG") return kArcsecPerDeg;
  if (u == "RAD") return kArcsecPerRad;
  if (u == "MAS") return 1e-3;
  return 0;
}

bool IsSolarXy(const std::string& ctype) { return ctype.rfind("SOLAR", 0) == 0; }
bool IsLongitude(const std::string& ctype) {
  return ctype.rfind("HPLN", 0) == 0 || ctype == "SOLAR-X" || ctype == "SOLAR_X" ||
         ctype == "SOLARX";
}
bool IsLatitude(const std::string& ctype) {
  return ctype.rfind("HPLT", 0) == 0 || ctype == "SOLAR-Y" || ctype == "SOLAR_Y" ||
         ctype == "SOLARY";
}

// A number for a message: as the header has it, at most a few characters.
std::string CardText(const FitsHeader& header, const char* key) {
  const std::string* v = header.Find(key);
  std::string out = v ? v->substr(0, 16) : std::string("?");
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  }
  return out;
}

// The helioprojective axes of the header: the linear map from pixel
// offsets to arcseconds and the disk centre in FITS pixels (from 1).
struct Axes {
  bool Ok = false;
  int Lon = 0, Lat = 1;               // index of the world axis of solar west and north
  double M[2][2] = {{1, 0}, {0, 1}};  // world_i = sum_j M_ij (p_j - CRPIX_j), arcsec
  double Det = 1;
  double CentreP1 = 0, CentreP2 = 0;  // FITS pixels of the disk centre (CRVAL 0, 0)
  void PixelOffset(double w0, double w1, double& p0, double& p1) const {
    p0 = (M[1][1] * w0 - M[0][1] * w1) / Det;
    p1 = (-M[1][0] * w0 + M[0][0] * w1) / Det;
  }
};

Axes AxesOf(const FitsHeader& header) {
  Axes a;
  const std::string* t1 = header.Find("CTYPE1");
  const std::string* t2 = header.Find("CTYPE2");
  if (t1 == nullptr || t2 == nullptr) return a;
  const std::string c1 = Upper(*t1), c2 = Upper(*t2);
  if (IsLongitude(c1) && IsLatitude(c2)) {
    a.Lon = 0;
  } else if (IsLatitude(c1) && IsLongitude(c2)) {
    a.Lon = 1;
  } else {
    return a;
  }
  a.Lat = 1 - a.Lon;
  const bool solarXy = IsSolarXy(c1) && IsSolarXy(c2);
  double crpix[2], crval[2], cdelt[2], scale[2];
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    crpix[i] = header.Number("CRPIX" + n).value_or(0.0);
    crval[i] = header.Number("CRVAL" + n).value_or(0.0);
    cdelt[i] = header.Number("CDELT" + n).value_or(1.0);
    scale[i] = ArcsecPerUnit(header, i + 1, solarXy);
    if (!(scale[i] > 0)) return a;
  }
  double(&m)[2][2] = a.M;
  const bool hasCd =
      header.Find("CD1_1") || header.Find("CD1_2") || header.Find("CD2_1") || header.Find("CD2_2");
  const bool hasPc =
      header.Find("PC1_1") || header.Find("PC1_2") || header.Find("PC2_1") || header.Find("PC2_2");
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
  a.Det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  if (!(std::fabs(a.Det) > 0) || !std::isfinite(a.Det)) return a;
  double dx = 0, dy = 0;
  a.PixelOffset(-crval[0] * scale[0], -crval[1] * scale[1], dx, dy);
  a.CentreP1 = crpix[0] + dx;
  a.CentreP2 = crpix[1] + dy;
  a.Ok = std::isfinite(a.CentreP1) && std::isfinite(a.CentreP2);
  return a;
}

// Whether a disk in the pixels of a `width` x `height` image can be the
// Sun's: a radius of at least kLeastHeaderRadiusPx and a disk that reaches
// into the frame.
bool DiskInFrame(const Circle& c, std::int32_t width, std::int32_t height) {
  if (!(std::isfinite(c.CentreX) && std::isfinite(c.CentreY) && std::isfinite(c.Radius))) {
    return false;
  }
  if (!(c.Radius >= kLeastHeaderRadiusPx)) return false;
  const double nx = std::clamp(c.CentreX, 0.0, std::max(0.0, width - 1.0));
  const double ny = std::clamp(c.CentreY, 0.0, std::max(0.0, height - 1.0));
  return std::hypot(c.CentreX - nx, c.CentreY - ny) < c.Radius;
}

}  // namespace

HeaderGeometry GeometryOfHeader(const FitsHeader& header, std::int32_t width, std::int32_t height) {
  HeaderGeometry g;
  g.HasInstant = ParseInstant(header, g.Instant);
  const Axes axes = AxesOf(header);
  if (axes.Ok) {
    double world[2] = {0, 0};
    double nx = 0, ny = 0, wx = 0, wy = 0;
    world[axes.Lat] = 1;
    axes.PixelOffset(world[0], world[1], nx, ny);
    world[axes.Lat] = 0;
    world[axes.Lon] = 1;
    axes.PixelOffset(world[0], world[1], wx, wy);
    // FITS pixel axes as shown: the first to the right, the second upwards.
    g.HasAxes = true;
    g.SolarNorthDeg = std::atan2(-nx, ny) * kDegPerRad;
    // East = -west; east left of north when it lies counter-clockwise of it.
    g.EastLeft = (nx * -wy - ny * -wx) > 0;
  }

  // The disk. FITS pixels count from 1 with rows from the bottom; shown,
  // x = p1 - 1 and y = height - p2.
  std::string refused;  // what the header gave that cannot be the Sun
  auto refuse = [&](const std::string& what) {
    if (!refused.empty()) refused += ", ";
    refused += what;
  };
  auto accept = [&](double p1, double p2, double radiusPx) {
    const Circle c{p1 - 1.0, static_cast<double>(height) - p2, radiusPx};
    if (!DiskInFrame(c, width, height)) return false;
    g.Disk = c;
    g.HasDisk = true;
    return true;
  };
  // The apparent radius in arcseconds with the axes' scale: RSUN_OBS (SDO,
  // IRIS, Hinode and most archives), else from RSUN_REF and DSUN_OBS in
  // metres (SDO, Solar Orbiter).
  if (axes.Ok) {
    const double pixelArcsec = std::sqrt(std::fabs(axes.Det));
    if (const auto r = header.Number("RSUN_OBS")) {
      if (*r >= kLeastSunRadiusArcsec && *r <= kGreatestSunRadiusArcsec &&
          accept(axes.CentreP1, axes.CentreP2, *r / pixelArcsec)) {
        g.DiskKeywords = "RSUN_OBS";
      } else {
        refuse("RSUN_OBS " + CardText(header, "RSUN_OBS"));
      }
    }
    if (!g.HasDisk) {
      const auto ref = header.Number("RSUN_REF");
      const auto dist = header.Number("DSUN_OBS");
      if (dist) {
        const double rsun = ref && *ref > 0 ? *ref : kSunRadiusMetres;
        if (*dist >= kLeastSunDistanceMetres && *dist <= kGreatestSunDistanceMetres &&
            accept(axes.CentreP1, axes.CentreP2,
                   std::asin(rsun / *dist) * kArcsecPerRad / pixelArcsec)) {
          g.DiskKeywords = "DSUN_OBS";
        } else {
          refuse("DSUN_OBS " + CardText(header, "DSUN_OBS") + " m");
        }
      }
    }
  }
  // The radius in pixels: R_SUN (SOHO/MDI) or SOLAR_R (SOHO/EIT, and the
  // full-disk archives that follow it), about X0 and Y0 (pixels from 0, as
  // MDI writes them), CENTER_X and CENTER_Y (from 1), or the axes' centre.
  if (!g.HasDisk) {
    for (const char* key : {"R_SUN", "SOLAR_R"}) {
      const auto r = header.Number(key);
      if (!r) continue;
      double p1 = 0, p2 = 0;
      bool centre = true;
      if (const auto x0 = header.Number("X0"), y0 = header.Number("Y0"); x0 && y0) {
        p1 = *x0 + 1.0, p2 = *y0 + 1.0;
      } else if (const auto cx = header.Number("CENTER_X"), cy = header.Number("CENTER_Y");
                 cx && cy) {
        p1 = *cx, p2 = *cy;
      } else if (axes.Ok) {
        p1 = axes.CentreP1, p2 = axes.CentreP2;
      } else {
        centre = false;
      }
      if (centre && accept(p1, p2, *r)) {
        g.DiskKeywords = key;
        break;
      }
      if (centre) refuse(std::string(key) + " " + CardText(header, key));
    }
  }
  if (!g.HasDisk && !refused.empty()) g.DiskProblem = refused;
  return g;
}

double CelestialNorthDeg(double solarNorthDeg, bool eastLeft, double pDeg) {
  double north = eastLeft ? solarNorthDeg - pDeg : solarNorthDeg + pDeg;
  north = std::fmod(north, 360.0);
  if (north < 0) north += 360.0;
  return north;
}

}  // namespace vorla::imaging

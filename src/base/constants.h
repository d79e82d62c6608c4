// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Constants shared by the whole program: angles, lengths, the observer's
// default disk, and the epochs and elements of the computed solar tables.
// Each is defined here once; everything else refers to these names.

#include <cstdint>

namespace vorla {

// ---------------------------------------------------------------- angles
inline constexpr double kPi = 3.141592653589793;
// Degrees per radian, as the program has always written it (180/pi to the
// last digit a double holds).
inline constexpr double kDegPerRad = 57.29577951308232;
// Two degrees per radian: the half-angle formulae' factor (360/pi).
inline constexpr double kTwoDegPerRad = 114.59155902616465;

// Degrees to radians, in the order the program computes it: by pi, then by
// 1/180 (a different order rounds differently in the last place).
constexpr double DegToRad(double degrees) { return degrees * kPi * (1.0 / 180.0); }

// ---------------------------------------------------------------- lengths
inline constexpr double kMmPerInch = 25.4;
// The disk diameter an observer starts with: the 150 mm item of the
// "Disk Diameter" menu.
inline constexpr double kDefaultDiskMm = 150.0;

// ---------------------------------------------------------------- epochs
// Julian date of 1900 January 0.5 (Newcomb's epoch, B1900.0): the origin of
// Julian centuries in the low-precision solar elements (Newcomb, Tables of
// the Sun, 1895).
inline constexpr double kJdEpoch1900 = 2415020.0;
// Julian date of Carrington's prime meridian, 1853 November 9.5; the Sun's
// sidereal rotation period in days that carries it (Carrington,
// Observations of the Spots on the Sun, 1863).
inline constexpr double kJdCarringtonEpoch = 2398220.0;
inline constexpr double kCarringtonSiderealDays = 25.38;
// Elements of the Sun's apparent orbit at epoch 1990 January 0.0 (Duffett-
// Smith, Practical Astronomy with your Calculator, 3rd ed., section 46):
// ecliptic longitude at epoch, longitude of perigee (degrees), eccentricity,
// and the mean daily motion 360/365.242191 degrees.
inline constexpr double kSunLongitudeAtEpoch1990 = 279.403303;
inline constexpr double kSunPerigee1990 = 282.768422;
inline constexpr double kSunEccentricity1990 = 0.016713;
inline constexpr double kSunDailyMotion = 0.9856473563866011;
// Inclination of the solar equator to the ecliptic, 7.25 degrees, and the
// obliquity of the ecliptic, 23.442 degrees, both in radians (Carrington's
// elements; Meeus, Astronomical Algorithms, ch. 29).
inline constexpr double kSolarInclinationRad = 0.1265363707695889;
inline constexpr double kObliquityRad = 0.4091400832525107;
// Mean apparent diameter of the Sun in degrees at one astronomical unit.
inline constexpr double kSunMeanDiameterDeg = 0.5339889;

}  // namespace vorla

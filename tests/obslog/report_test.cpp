// SPDX-License-Identifier: GPL-3.0-or-later
// The monthly report's means on a month worked out by hand, the plots'
// series and the file digest.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "obslog/file_hash.h"
#include "obslog/report.h"
#include "obslog/series.h"
#include "test_dir.h"

namespace vorla::obslog {
namespace {

constexpr double kTolerance = 1e-12;

ObservationRecord Count(const char* date, const char* time, std::optional<int> seeing, double k,
                        int g, int f, std::optional<std::array<int, 4>> hemispheres) {
  ObservationRecord o;
  o.Date = date;
  o.Time = time;
  o.Seeing = seeing;
  o.K = k;
  o.Groups = g;
  o.Spots = f;
  if (hemispheres) {
    o.NorthGroups = (*hemispheres)[0];
    o.SouthGroups = (*hemispheres)[1];
    o.NorthSpots = (*hemispheres)[2];
    o.SouthSpots = (*hemispheres)[3];
  }
  return o;
}

// March 2024 by hand: on the 1st the 12:30 count (seeing 2) beats the 08:00
// one (seeing 3); on the 9th, both without seeing, the earlier counts.
// Days counted: R = 42, 0.8 * 80 = 64, 0 -> mean 106 / 3; g 8 / 3; f 42 / 3;
// hemispheres known on two days: ng (2 + 3) / 2, sg (1 + 2) / 2,
// ns (8 + 20) / 2, ss (4 + 10) / 2.
std::vector<ObservationRecord> HandMonth() {
  return {Count("2024-03-01", "08:00:00", 3, 1, 4, 20, std::array{2, 2, 12, 8}),
          Count("2024-03-01", "12:30:00", 2, 1, 3, 12, std::array{2, 1, 8, 4}),
          Count("2024-03-05", "09:00:00", 4, 0.8, 5, 30, std::array{3, 2, 20, 10}),
          Count("2024-03-09", "10:00:00", std::nullopt, 1, 0, 0, std::nullopt),
          Count("2024-03-09", "11:00:00", std::nullopt, 1, 1, 1, std::nullopt)};
}

TEST(LogReport, MonthlyMeansOfAHandComputedMonth) {
  const MonthReport r = MakeMonthReport(2024, 3, HandMonth());
  ASSERT_EQ(r.Rows.size(), 5u);
  const std::vector<bool> counted = {false, true, true, true, false};
  for (std::size_t i = 0; i < counted.size(); ++i) EXPECT_EQ(r.Rows[i].Counted, counted[i]) << i;
  EXPECT_EQ(r.ObservingDays, 3);
  EXPECT_NEAR(r.MeanWolf, 106.0 / 3, kTolerance);
  EXPECT_NEAR(r.MeanGroups, 8.0 / 3, kTolerance);
  EXPECT_NEAR(r.MeanSpots, 14.0, kTolerance);
  ASSERT_TRUE(r.MeanNorthGroups && r.MeanSouthGroups && r.MeanNorthSpots && r.MeanSouthSpots);
  EXPECT_NEAR(*r.MeanNorthGroups, 2.5, kTolerance);
  EXPECT_NEAR(*r.MeanSouthGroups, 1.5, kTolerance);
  EXPECT_NEAR(*r.MeanNorthSpots, 14.0, kTolerance);
  EXPECT_NEAR(*r.MeanSouthSpots, 7.0, kTolerance);

  const MonthReport empty = MakeMonthReport(2024, 4, {});
  EXPECT_EQ(empty.ObservingDays, 0);
  EXPECT_EQ(empty.MeanWolf, 0);
  EXPECT_FALSE(empty.MeanNorthGroups);
}

TEST(LogReport, SeeingLetters) {
  EXPECT_EQ(SeeingLetter(1), 'E');
  EXPECT_EQ(SeeingLetter(2), 'G');
  EXPECT_EQ(SeeingLetter(3), 'F');
  EXPECT_EQ(SeeingLetter(4), 'P');
  EXPECT_EQ(SeeingLetter(5), 'P');
  EXPECT_EQ(SeeingLetter(std::nullopt), ' ');
}

TEST(LogSeries, DayCountsAndRunningMean) {
  // JD of 2000-01-01 0h is 2451544.5 (Meeus, ch. 7): day 0.
  EXPECT_EQ(DaysOf("2000-01-01", "00:00:00"), 0.0);
  EXPECT_NEAR(*DaysOf("2000-03-01", "12:00:00"), 60.5, kTolerance);  // a leap year
  EXPECT_FALSE(DaysOf("2000-1-01", ""));
  EXPECT_FALSE(DaysOf("2000-01-01", "1:00:00"));

  // Daily R equal to the day's number from 2000-01-01 over 41 days: the mean
  // of 27 days centred on day 20 is 20; at the start only days 0-13 count.
  std::vector<ObservationRecord> list;
  for (int d = 0; d <= 40; ++d) {
    const std::string date = "2000-" + std::string(d < 31 ? "01-" : "02-") +
                             (((d % 31) + 1) < 10 ? "0" : "") + std::to_string(d % 31 + 1);
    list.push_back(Count("", "09:00:00", 1, 1, 0, d, std::nullopt));
    list.back().Date = date;
  }
  const std::vector<DailyWolf> series = WolfSeries(list);
  ASSERT_EQ(series.size(), 41u);
  EXPECT_NEAR(*series[20].Mean27, 20, kTolerance);
  EXPECT_NEAR(*series[0].Mean27, 6.5, kTolerance);
  EXPECT_NEAR(*series[40].Mean27, 33.5, kTolerance);
}

TEST(LogSeries, TrackRateAgainstNewtonNunn) {
  // Newton & Nunn (1951): 14.38 - 2.77 sin^2(latitude) degrees per day.
  EXPECT_NEAR(NewtonNunnRate(0), 14.38, kTolerance);
  EXPECT_NEAR(NewtonNunnRate(30), 14.38 - 2.77 / 4, kTolerance);
  EXPECT_NEAR(NewtonNunnRate(-30), 14.38 - 2.77 / 4, kTolerance);

  // A group drifting +0.5 degrees a day in Carrington longitude across 360:
  // it turns 0.5 degrees a day faster than the Carrington frame (360/25.38).
  std::vector<GroupPosition> positions;
  for (int d = 0; d < 8; ++d) {
    GroupPosition p;
    p.Date = "2024-05-1" + std::to_string(d);
    p.Time = "12:00:00";
    p.Latitude = 20;
    p.Longitude = std::fmod(358.0 + 0.5 * d, 360.0);
    positions.push_back(p);
  }
  const Track t = MakeTrack(positions);
  ASSERT_EQ(t.Points.size(), 8u);
  EXPECT_NEAR(t.Points.back().Longitude, 361.5, kTolerance);
  ASSERT_TRUE(t.MeasuredRate);
  EXPECT_NEAR(*t.MeasuredRate, 360.0 / 25.38 + 0.5, 1e-9);
  EXPECT_NEAR(t.PublishedRate, NewtonNunnRate(20), kTolerance);
  // One day only: no rate.
  positions.resize(1);
  EXPECT_FALSE(MakeTrack(positions).MeasuredRate);
}

TEST(LogFileHash, Sha256OfKnownTexts) {
  // FIPS 180-2, appendix B.1: "abc".
  EXPECT_EQ(Sha256Hex("abc", 3),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  vorla::test::TempDir dir;
  dir.Write("empty", "");
  FileDigest d;
  std::string reason;
  ASSERT_TRUE(DigestFile(dir.File("empty"), d, reason)) << reason;
  EXPECT_EQ(d.Sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(d.Size, 0);
  EXPECT_FALSE(DigestFile(dir.Path(), d, reason));
  EXPECT_FALSE(DigestFile(dir.File("missing"), d, reason));
}

}  // namespace
}  // namespace vorla::obslog

// SPDX-License-Identifier: GPL-3.0-or-later
// Detection on the real archive images and observers' photographs of the
// shared data (beside the project, or where VORLA_SHARED_DATA says), when
// it is there: held to what a careful observer sees on each file. The
// regions below are my own count, made by eye on each picture before any
// tuning (positions in the picture's pixels, x right, y down; the radius
// covers the spots of the region), and kept here as the reference.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli_test_util.h"

namespace vorla::cli::test {
namespace {

struct Region {
  double X, Y, Radius;  // pixels
  bool MustFind;        // plain to the eye: detection must find a feature here
};

struct ObservedFile {
  const char* Path;  // under the shared data
  std::vector<std::string> Options;
  int Groups;  // my count of groups
  int GroupTolerance;
  int Spots;                    // my count of spots (f)
  std::vector<Region> Regions;  // every spot I see; nothing of 5 MSH or more elsewhere
};

// A false feature smaller than this may be a pore I did not see; at and
// above it, nothing counted lies outside my regions.
constexpr double kFalseFeatureMsh = 5.0;
// The spots counted may differ from mine by this share of my count: two
// observers' counts of one picture differ so (small spots seen or not,
// a cluster's cores told apart or not).
constexpr double kSpotTolerance = 0.25;

std::vector<ObservedFile> Files() {
  return {
      // SDO/HMI 512 px: (328, 157) one spot; a small cluster (418-423,
      // 162-167) of two cores; (65-68, 290-297), a spot one pixel wide at
      // mu 0.3; (422-428, 325-332); a faint pore at (126, 315), two
      // pixels. Groups 4 or 5, 6 spots.
      {"images/2023_01_31__03_39_23_200__SDO_HMI_HMI_continuum.jp2",
       {},
       4,
       1,
       6,
       {{328, 157, 10, true},
        {421, 165, 10, true},
        {67, 293, 10, false},
        {425, 328, 10, true},
        {126, 315, 8, true}}},
      // SOHO/MDI 1024 px with its line of missing data (row 113): a group
      // of about six spots round (131-154, 362-383), a bipolar group with
      // the leader at (290, 528) and followers at (215, 547), (250, 554).
      {"images/2005_01_11__23_59_32_227__SOHO_MDI_MDI_continuum.jp2",
       {},
       2,
       1,
       12,
       {{142, 372, 30, true}, {290, 528, 30, true}, {262, 540, 60, false}}},
      // SDO/HMI 4096 px: the big round spot (1590, 1212) with pores east of
      // it; a penumbral spot (868, 1660) with a small one at (851, 1653),
      // a light bridge between them. 5 spots at first; looked at in full
      // resolution, the pores east of the big spot are three, each darker
      // than any lane of the granulation round it: (1538, 1163) and (1546,
      // 1159), round, and (1492, 1242), elongated, at 0.67 the darkest of
      // them: 6 spots. A dark dot of 1.3 MSH at (2694, 1737) is real too,
      // but below what a telescope shows: not in my count.
      {"images/2010_12_06__18_56_41_105__SDO_HMI_HMI_continuum.jp2",
       {},
       2,
       1,
       6,
       {{1592, 1216, 40, true}, {1520, 1210, 80, false}, {860, 1655, 40, true}}},
      // A DSLR Herschel-prism stack, darker along its lower limb.
      {"photos/amateur_2014-04-13_herschel_canon600d_stack.jpg",
       {"--date", "2014-04-13", "--time", "12:00:00"},
       5,
       1,
       7,
       {{417, 298, 12, true},
        {376, 338, 12, true},
        {352, 427, 12, true},
        {330, 454, 12, false},
        {385, 553, 12, true},
        {382, 581, 12, false},
        {443, 494, 12, false}}},
      // An SDO quick-look JPEG with its label: the central group, single
      // spots and pairs, pores at the west limb, one at the east limb and
      // one on the disk.
      {"photos/sdo-hmi-quicklook_2013-12-03_1330UT_colour_companion.jpg",
       {"--date", "2013-12-03", "--time", "13:30:00", "--north", "solar"},
       7,
       1,
       19,
       {{517, 662, 45, true},
        {540, 752, 10, false},
        // A pore of 2 pixels I overlooked at first and saw on looking again.
        {208, 634, 8, false},
        {652, 611, 10, true},
        {690, 738, 10, false},
        {751, 720, 10, false},
        {928, 635, 20, false},
        {116, 688, 10, false}}},
      // The quick-look two days later, counted at 8-16x: a spot at the
      // east limb (241, 686); a cluster of six small spots (380-427,
      // 616-635); the bipolar group with its leader (731, 673) and about
      // ten followers and pores (663-716, 638-661); single spots (877, 718)
      // with a pore (825, 740), (716, 755), a pore (826, 609); a spot on
      // the west limb (975, 635), beyond the detection's edge. 7 groups,
      // 23 spots.
      {"photos/sdo-hmi-quicklook_2013-12-05_0900UT_colour_companion.jpg",
       {"--date", "2013-12-05", "--time", "09:00:00", "--north", "solar"},
       7,
       1,
       23,
       {{241, 686, 10, true},
        {404, 625, 30, true},
        {690, 650, 32, true},
        {730, 673, 10, true},
        {877, 718, 10, true},
        {825, 740, 8, false},
        {716, 755, 8, true},
        {826, 609, 8, false},
        {975, 635, 10, false}}},
      // The school club's colour mosaic, undated, its misplaced tile aside:
      // groups A (1765-1807, 531-612), B (1946, 649), C (1445-1483,
      // 760-854), a chain D (1450-1610, 1215-1425) of about 12 spots, a
      // cluster E (1041-1120, 955-1003) of about 10, E2 (958-967,
      // 1089-1101), F (2245, 984) and a pore G (990, 1523); counted again
      // at 3x enlargement (my first count, 7 groups and 25 spots, missed
      // the small spots of D and E and the pore G).
      {"photos/undated_school-club_mosaic_colour_stitch-error.jpg",
       {},
       8,
       1,
       37,
       {{1786, 570, 70, true},
        {1946, 649, 15, true},
        {1465, 805, 60, true},
        {1530, 1320, 140, true},
        {1080, 980, 60, true},
        {962, 1095, 15, false},
        {2245, 984, 10, false},
        {990, 1523, 10, false}}},
      // A webcam frame holding part of the disk: a spot at the left edge
      // (8, 116) and a pair (433-444, 445-453).
      {"photos/smallobs_2016-10-05_1022UT_partial-disk.png",
       {"--date", "2016-10-05", "--time", "10:22:00"},
       2,
       1,
       3,
       {{8, 116, 10, true}, {438, 449, 15, true}}},
      // The same webcam five days later under streaks of thin cloud: a
      // spot (580, 236), a faint pair (412, 314) and (422, 320), and a
      // fainter dot (130, 343), 4 % below its surroundings.
      {"photos/smallobs_2016-10-10_0945UT_clouds_partial-disk.png",
       {"--date", "2016-10-10", "--time", "09:45:00"},
       3,
       1,
       4,
       {{580, 236, 10, true}, {416, 318, 15, true}, {130, 343, 8, false}}},
  };
}

TEST(RealFiles, DetectionAsACarefulObserverCounts) {
  const std::filesystem::path data = SharedDataDir();
  if (!std::filesystem::exists(data / "images")) GTEST_SKIP() << "no shared data at " << data;
  const ScratchDir dir;
  for (const ObservedFile& file : Files()) {
    SCOPED_TRACE(file.Path);
    const std::filesystem::path path = data / file.Path;
    if (!std::filesystem::exists(path)) continue;
    std::vector<std::string> args = {"detect", path.string()};
    args.insert(args.end(), file.Options.begin(), file.Options.end());
    const CliRun run = RunExecutable(args, dir.Str());
    ASSERT_EQ(run.Status, 0) << run.Err;
    const Csv rows = ParseCsv(run.Out);
    std::set<std::string> groups;
    std::vector<bool> found(file.Regions.size(), false);
    double spots = 0;
    for (std::size_t i = 0; i < rows.Rows.size(); ++i) {
      groups.insert(rows.At(i, "group"));
      spots += rows.Number(i, "umbrae");
      const double x = rows.Number(i, "x_px"), y = rows.Number(i, "y_px");
      bool inside = false;
      for (std::size_t k = 0; k < file.Regions.size(); ++k) {
        const Region& r = file.Regions[k];
        if (std::hypot(x - r.X, y - r.Y) <= r.Radius) inside = found[k] = true;
      }
      EXPECT_TRUE(inside || rows.Number(i, "area_msh") < kFalseFeatureMsh)
          << "a feature of " << rows.At(i, "area_msh") << " MSH at (" << x << ", " << y
          << ") where I see no spot";
    }
    for (std::size_t k = 0; k < file.Regions.size(); ++k) {
      if (file.Regions[k].MustFind) {
        EXPECT_TRUE(found[k]) << "no feature at (" << file.Regions[k].X << ", " << file.Regions[k].Y
                              << ")";
      }
    }
    EXPECT_LE(std::abs(static_cast<int>(groups.size()) - file.Groups), file.GroupTolerance);
    EXPECT_LE(std::fabs(spots - file.Spots), kSpotTolerance * file.Spots) << spots << " spots";
  }
}

// The school club's mosaic: its misplaced tile (a stepped green patch at the
// top limb, x 1660-1970, y 205-345) is listed apart, not counted as spots.
TEST(RealFiles, MosaicPatchListedApart) {
  const std::filesystem::path path =
      SharedDataDir() / "photos/undated_school-club_mosaic_colour_stitch-error.jpg";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no shared data at " << path;
  const ScratchDir dir;
  const CliRun run = RunExecutable({"detect", path.string()}, dir.Str());
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("not counted"), std::string::npos) << run.Err;
  const Csv rows = ParseCsv(run.Out);
  int inPatch = 0;
  for (std::size_t i = 0; i < rows.Rows.size(); ++i) {
    const double x = rows.Number(i, "x_px"), y = rows.Number(i, "y_px");
    if (x >= 1700 && x <= 1970 && y >= 215 && y <= 345) ++inPatch;
  }
  EXPECT_EQ(inPatch, 0);
}

}  // namespace
}  // namespace vorla::cli::test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of vorla-calc detect: one per found feature, as the command
// prints them and the measuring window's Spots panel saves them, and read
// back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "detection/spot_detection.h"

namespace vorla::tables {

inline constexpr const char* kSpotHeader =
    "file,date,time,group,feature,x_px,y_px,latitude,longitude,cmd,mu,area_msh,umbra_msh,"
    "umbrae,penumbra,limb,class";

// Appends one row per feature of `r` (no header). `date` and `time` empty
// when the instant is unknown; positions are then left empty too. With
// `withNoaa` a last column noaa: the NOAA number of the feature's group,
// empty when it has none.
void AppendSpotRows(std::string& out, const detection::DetectionResult& r, std::string_view file,
                    std::string_view date, std::string_view time, bool withNoaa = false);

// One row read back.
struct SpotRow {
  std::string File, Date, Time;
  int Group = 0, Feature = 0;
  double XPx = 0, YPx = 0;
  std::optional<double> Latitude, Longitude, Cmd;
  double Mu = 0, AreaMsh = 0, UmbraMsh = 0;
  int Umbrae = 0;
  bool Penumbra = false, Limb = false;
  std::string Class;
};

// Reads rows AppendSpotRows wrote under kSpotHeader (columns found by their
// names). False with a one-line reason naming the line.
bool ReadSpotRows(std::string_view text, std::vector<SpotRow>& out, std::string& reason);

// The features of rows read back as a detection's result on `input` (its
// disk, orientation and instant): each feature's group, place, areas and
// umbrae as the rows give them (a row without area or penumbra is a plain
// point), the groups renumbered and counted (detection::Regroup keeping
// the rows' groups) and each group's class as its rows name it. The
// outlines and the quiet Sun are not in the rows: none.
detection::DetectionResult SpotResultOfRows(const std::vector<SpotRow>& rows,
                                            const detection::DetectionInput& input,
                                            const detection::DetectionOptions& options);

}  // namespace vorla::tables

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The measuring window's own settings file, "vorlameasure.dat" beside the
// main window's settings file (which it never touches): the window's place
// and size, its splitters, the clock offset of each camera model, Find
// Spots' choices and the observation log of Save to Log. One "key value"
// line each:
//
//   geometry X Y WIDTH HEIGHT
//   splitter IMAGE PANEL        (the widths of the image and the panel)
//   panel SETTINGS LIST         (the heights of the settings and the list)
//   camera +HH:MM MODEL         (the camera's clock minus UT; +00:00: UT)
//   k K                         (R = k (10 g + f); 0 < K <= 10)
//   min_area MSH                (smallest feature kept; 0 <= MSH <= 10000)
//   group_distance DEGREES      (grouping distance; 0 < DEGREES <= 60)
//   log FILE                    (the SQLite log file, the rest of the line)
//   observer NAME               (Save to Log's observer, the rest of the line)
//   instrument NAME             (Save to Log's instrument, the rest of the line)
//   seeing N                    (Save to Log's seeing, 1 excellent to 5 very poor)
//
// Unknown keys and unusable values are passed over. Written atomically,
// as the main window's settings file is.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorla::measure {

inline constexpr const char* kMeasureSettingsFileName = "vorlameasure.dat";

struct WindowGeometry {
  std::int32_t X = 0, Y = 0, Width = 0, Height = 0;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

struct MeasureSettings {
  std::optional<WindowGeometry> Geometry;
  std::optional<std::pair<std::int32_t, std::int32_t>> Splitter;
  std::optional<std::pair<std::int32_t, std::int32_t>> Panel;
  // Camera model (EXIF Make and Model) -> its clock's offset from UT in
  // minutes (local camera time = UT + offset).
  std::map<std::string, std::int32_t> CameraOffsets;
  // Find Spots (detection::DetectionOptions); unset: the defaults.
  std::optional<double> K, MinAreaMsh, GroupDistanceDeg;
  // The log file Save to Log writes; empty: the default log.
  std::string LogPath;
  // Save to Log's observer, instrument and seeing, as last given.
  std::string Observer, Instrument;
  std::optional<std::int32_t> Seeing;
  friend bool operator==(const MeasureSettings&, const MeasureSettings&) = default;
};

// "+01:00", "-05:30", "+00:00" <-> minutes; also "UT" for 0. Offsets of
// at most 14 hours either way.
std::optional<std::int32_t> ParseUtcOffset(std::string_view text);
std::string UtcOffsetText(std::int32_t minutes);

// The ranges the detection's settings are read in (others are passed over).
inline constexpr double kMaxK = 10, kMaxMinAreaMsh = 10000, kMaxGroupDistanceDeg = 60;

MeasureSettings ParseMeasureSettings(std::string_view text);
std::string FormatMeasureSettings(const MeasureSettings& settings);

// The file in `directory` (empty: the working directory); defaults when
// it is missing or unreadable.
MeasureSettings ReadMeasureSettings(const std::string& directory);
bool WriteMeasureSettings(const std::string& directory, const MeasureSettings& settings);

}  // namespace vorla::measure

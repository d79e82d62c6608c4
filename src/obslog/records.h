// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the observation log keeps: observations, their groups and their
// features (measured points or detected spots). Plain values, window-free.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorla::obslog {

// Where an observation came from.
inline constexpr const char* kSourceTyped = "typed";      // a count made at the eyepiece
inline constexpr const char* kSourceImage = "image";      // an image, detected
inline constexpr const char* kSourceList = "list";        // a saved measuring list
inline constexpr const char* kSourceDrawing = "drawing";  // an observer's drawing, its marks read

// A group of spots in one observation. Positions are heliographic degrees:
// latitude north positive, Carrington longitude 0-360.
struct GroupRecord {
  std::int64_t Id = 0;      // 0 until stored
  std::int32_t Number = 0;  // the group's number in its observation, from 1
  std::optional<std::int32_t> Noaa;
  std::string Label;  // the observer's name for it ("A", a list's group text)
  std::string Class;  // McIntosh or Zurich class, empty when not known
  std::optional<double> Latitude;
  std::optional<double> Longitude;
  std::optional<double> Cmd;   // central-meridian distance, degrees
  std::optional<double> Area;  // millionths of the hemisphere
  std::int32_t Spots = 0;

  bool operator==(const GroupRecord&) const = default;
};

// A feature: a measured point or a detected spot.
struct FeatureRecord {
  std::int64_t Id = 0;
  std::int32_t Number = 0;     // from 1 in its observation
  std::int32_t Group = 0;      // GroupRecord::Number, 0 for none
  std::optional<double> X, Y;  // pixels, x right, y down, top-left pixel's centre at 0,0
  std::optional<double> Latitude, Longitude, Cmd, Mu;
  std::optional<double> Area;  // millionths of the hemisphere
  std::optional<std::int32_t> Umbrae;
  std::string Note;

  bool operator==(const FeatureRecord&) const = default;
};

// One observation: a count at an instant with where it came from.
struct ObservationRecord {
  std::int64_t Id = 0;
  std::string Date;  // YYYY-MM-DD (UT)
  std::string Time;  // HH:MM:SS (UT)
  std::string Observer;
  std::string Instrument;
  std::optional<std::int32_t> Seeing;  // 1 (excellent) to 5 (very poor)
  double K = 1;                        // the observer's personal reduction factor
  std::string Source = kSourceTyped;
  std::string SourceFile;                  // file name of the image or list
  std::optional<std::int64_t> SourceSize;  // bytes
  std::string SourceSha256;                // lower-case hex, empty for a typed count
  // The disk and orientation the positions were measured with.
  std::optional<double> CentreX, CentreY, Radius;
  std::optional<double> North;  // degrees counter-clockwise from up
  std::string East;             // "left", "right" or empty
  // The counts; the hemispheric ones may be unknown for a typed count.
  std::int32_t Groups = 0;
  std::int32_t Spots = 0;
  std::optional<std::int32_t> NorthGroups, SouthGroups, NorthSpots, SouthSpots;

  std::vector<GroupRecord> GroupList;
  std::vector<FeatureRecord> Features;

  bool operator==(const ObservationRecord&) const = default;
};

// The relative sunspot number R = k (10 g + f) (Wolf 1848).
inline double WolfNumber(const ObservationRecord& o) { return o.K * (10.0 * o.Groups + o.Spots); }

// Sets the hemispheric counts from the groups' latitudes (a group with no
// latitude counts in neither); used when groups are known.
void CountHemispheres(ObservationRecord& o);

}  // namespace vorla::obslog

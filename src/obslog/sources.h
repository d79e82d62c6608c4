// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the observation log stores of a measurement: the points of a
// measuring list (saved, or as the measuring window shows them) as one
// observation with its groups and features.

#include "detection/spot_detection.h"
#include "measure/point_list.h"
#include "obslog/records.h"
#include "tables/measure_rows.h"

namespace vorla::obslog {

// The observation of the points of `state` measured with `c` (disk,
// orientation, instant): the date and time, the disk and orientation, the
// points as features placed on the Sun by the program's one conversion
// (MeasurePixel); points of the same group label as one group, its centre
// the mean of their positions (longitudes about the first one's), a label
// of four or five digits (1000 up) as its NOAA number, a point without a
// label a group of its own; the counts g and f and the hemispheric counts
// from the groups' latitudes. The source fields and observer, instrument,
// seeing and k are left as they are.
void ObservationOfMeasurement(const tables::MeasureContext& c, const measure::MeasureState& state,
                              ObservationRecord& o);

// The features, groups (their classes and NOAA numbers), counts and k of a
// detection, as found or as reviewed by the user, into `o`; positions left
// unknown where the detection has none. The instant, disk, orientation and
// source are left as they are.
void ObservationOfDetection(const detection::DetectionResult& r, ObservationRecord& o);

// What the observer says about an observation beside what the window
// shows: who observed, with what, the seeing, k and the groups' labels.
struct ObserverDetails {
  std::string Observer;
  std::string Instrument;
  std::optional<std::int32_t> Seeing;  // 1 (excellent) to 5 (very poor)
  double K = 1;
  // The labels of o.GroupList in its order (missing ones left as they are).
  std::vector<std::string> GroupLabels;
};

// The label a group is offered under: its NOAA number when it has one,
// else its number in the observation.
std::string DefaultGroupLabel(const GroupRecord& g);

// Puts the details into `o`: a group's label of four or five digits (1000
// up) is also its NOAA number, as with a measured point's group.
void ApplyObserverDetails(const ObserverDetails& d, ObservationRecord& o);

}  // namespace vorla::obslog

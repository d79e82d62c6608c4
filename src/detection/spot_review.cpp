// SPDX-License-Identifier: GPL-3.0-or-later
#include "detection/spot_review.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "imaging/pixel_to_sun.h"

namespace vorla::detection {

void SpotReview::Start(const DetectionResult& found, const DetectionInput& input,
                       const DetectionOptions& options) {
  result_ = found;
  input_ = input;
  options_ = options;
  undo_.clear();
  redo_.clear();
  undoK_.clear();
  redoK_.clear();
}

void SpotReview::Push() {
  undo_.push_back(result_.Features);
  undoK_.push_back(options_.K);
  redo_.clear();
  redoK_.clear();
}

void SpotReview::Renumber() { Regroup(result_, input_, options_, false); }

bool SpotReview::DeleteFeature(std::size_t index) {
  return DeleteFeatures(std::vector<std::size_t>{index});
}

bool SpotReview::DeleteFeatures(const std::vector<std::size_t>& indices) {
  if (indices.empty()) return false;
  for (const std::size_t i : indices) {
    if (i >= result_.Features.size()) return false;
  }
  Push();
  std::vector<bool> gone(result_.Features.size(), false);
  for (const std::size_t i : indices) gone[i] = true;
  std::size_t k = 0;
  std::erase_if(result_.Features, [&](const DetectedFeature&) { return gone[k++]; });
  Renumber();
  return true;
}

bool SpotReview::AddPoint(double x, double y) {
  SolarParameters sun = input_.Sun;
  if (!input_.HaveInstant) sun.DiamMin = 32;
  const imaging::PixelOnSun at = imaging::SunOfPixel(x, y, input_.Disk, input_.Orientation, sun);
  if (!at.OnDisk) return false;
  DetectedFeature f;
  f.XPx = x;
  f.YPx = y;
  f.Mu = at.Mu;
  if (result_.HavePositions) {
    f.Latitude = at.Position.Latitude;
    f.Longitude = at.Position.Longitude;
    f.Cmd = at.CentralMeridianDeg;
  }
  f.Umbrae = 1;
  f.Manual = true;
  f.Group = NearestGroup(x, y);
  Push();
  result_.Features.push_back(f);
  Renumber();
  return true;
}

std::int32_t SpotReview::NearestGroup(double x, double y) const {
  // The group of the nearest feature within the group distance (on the
  // disk, in degrees at the centre, as a plain point has no extent).
  double best = options_.GroupDistanceDeg;
  std::int32_t group = static_cast<std::int32_t>(result_.Groups.size()) + 1;
  for (const DetectedFeature& g : result_.Features) {
    const double d = std::hypot(g.XPx - x, g.YPx - y) / input_.Disk.Radius * kDegPerRad;
    if (d <= best) best = d, group = g.Group;
  }
  return group;
}

SpotReview::GrowOutcome SpotReview::AddGrown(double x, double y) {
  std::optional<DetectedFeature> grown =
      GrowFeature(input_, result_.Model, options_, x, y);
  if (!grown) return GrowOutcome::NotDark;
  // A feature already in the list (its pixels shared) is not added twice.
  for (const DetectedFeature& f : result_.Features) {
    for (const PixelRun& a : f.Runs) {
      for (const PixelRun& b : grown->Runs) {
        if (a.Y == b.Y && a.X0 <= b.X1 && b.X0 <= a.X1) return GrowOutcome::AlreadyFound;
      }
    }
  }
  grown->Group = NearestGroup(grown->XPx, grown->YPx);
  Push();
  result_.Features.push_back(std::move(*grown));
  Renumber();
  return GrowOutcome::Added;
}

bool SpotReview::MoveToGroup(std::size_t index, std::int32_t group) {
  return MoveToGroup(std::vector<std::size_t>{index}, group);
}

bool SpotReview::MoveToGroup(const std::vector<std::size_t>& indices, std::int32_t group) {
  if (indices.empty() || group < 1 ||
      group > static_cast<std::int32_t>(result_.Groups.size()) + 1) {
    return false;
  }
  for (const std::size_t i : indices) {
    if (i >= result_.Features.size()) return false;
  }
  Push();
  for (const std::size_t i : indices) result_.Features[i].Group = group;
  Renumber();
  return true;
}

bool SpotReview::MergeGroups(std::int32_t into, std::int32_t from) {
  if (into == from) return false;
  return MergeGroups(std::vector<std::int32_t>{into, from});
}

bool SpotReview::MergeGroups(const std::vector<std::int32_t>& groups) {
  const auto n = static_cast<std::int32_t>(result_.Groups.size());
  std::vector<std::int32_t> distinct(groups);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  if (distinct.size() < 2 || distinct.size() != groups.size()) return false;
  if (distinct.front() < 1 || distinct.back() > n) return false;
  const std::int32_t into = groups.front();
  Push();
  for (DetectedFeature& f : result_.Features) {
    if (std::find(groups.begin(), groups.end(), f.Group) != groups.end()) f.Group = into;
  }
  Renumber();
  return true;
}

void SpotReview::SetK(double k) {
  Push();
  options_.K = k;
  Renumber();
}

void SpotReview::Undo() {
  if (undo_.empty()) return;
  redo_.push_back(std::move(result_.Features));
  redoK_.push_back(options_.K);
  result_.Features = std::move(undo_.back());
  options_.K = undoK_.back();
  undo_.pop_back();
  undoK_.pop_back();
  Renumber();
}

void SpotReview::Redo() {
  if (redo_.empty()) return;
  undo_.push_back(std::move(result_.Features));
  undoK_.push_back(options_.K);
  result_.Features = std::move(redo_.back());
  options_.K = redoK_.back();
  redo_.pop_back();
  redoK_.pop_back();
  Renumber();
}

}  // namespace vorla::detection

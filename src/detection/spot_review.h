// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's review of found spots: deleting a false feature, adding a
// missed one grown from a clicked pixel or as a plain point, moving a feature to another group,
// merging and splitting groups; the groups' numbers, classes and the counts follow every change,
// and every change can be undone and redone. Window-free.

#include <vector>

#include "detection/spot_detection.h"

namespace vorla::detection {

class SpotReview {
 public:
  // Starts from a detection of `input` (the view must stay valid while the
  // review is used: AddGrown reads its pixels; the rest only the disk,
  // orientation and instant).
  void Start(const DetectionResult& found, const DetectionInput& input,
             const DetectionOptions& options);
  const DetectionResult& Result() const { return result_; }
  const WolfCounts& Counts() const { return result_.Counts; }
  const DetectionInput& Input() const { return input_; }

  // Each returns false (and changes nothing) for an index out of range.
  bool DeleteFeature(std::size_t index);
  // Deletes several (one undo step); false, changing nothing, when an
  // index is out of range or none is given.
  bool DeleteFeatures(const std::vector<std::size_t>& indices);
  // A plain point at the pixel, counted as one spot without penumbra, in
  // the group of the nearest feature within the group distance, else a new
  // group. False off the disk.
  bool AddPoint(double x, double y);
  // A missed feature grown from the pixel (GrowFeature with the
  // detection's quiet Sun and thresholds), in the group of the nearest
  // feature within the group distance, else a new group; one undo step.
  // A feature smaller than the options' smallest area (MinAreaMsh) is left
  // out, as the detection leaves it out. Nothing changes unless Added.
  enum class GrowOutcome { Added, NotDark, AlreadyFound, TooSmall };
  GrowOutcome AddGrown(double x, double y);
  // Moves a feature into group `group` (1..; groups + 1 makes a new group).
  bool MoveToGroup(std::size_t index, std::int32_t group);
  // Moves several features (one undo step): false, changing nothing, when
  // an index is out of range or none is given.
  bool MoveToGroup(const std::vector<std::size_t>& indices, std::int32_t group);
  // Joins group `from` into group `into`.
  bool MergeGroups(std::int32_t into, std::int32_t from);
  // Joins all the groups `groups` into the first of them (one undo step);
  // false, changing nothing, for fewer than two or a number out of range.
  bool MergeGroups(const std::vector<std::int32_t>& groups);
  // Changes k (one undo step as well).
  void SetK(double k);
  // The disk, orientation or instant of `input` replaces the review's (the
  // same image): every feature's mu, latitude, longitude and central-meridian
  // distance again from its centroid pixel, its areas for the new disk (the
  // pixels' share of the hemisphere and the foreshortening at the centroid),
  // the groups' centres, classes and counts. The review's decisions (which
  // features, their groups, k) and its history stay; the history's states
  // are placed alike, so that an undo shows the new frame too. Not a step.
  void Reframe(const DetectionInput& input);
  // Whether `input` places the features elsewhere than the review's input.
  bool FrameDiffers(const DetectionInput& input) const;

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // How many steps Undo can take back (grows by one with each new step).
  std::size_t UndoDepth() const { return undo_.size(); }
  void Undo();
  void Redo();
  // Whether the review differs from the state last marked saved (a fresh
  // start is saved): undoing back to that state makes it unmodified again.
  bool Modified() const { return id_ != savedId_; }
  void MarkSaved() { savedId_ = id_; }

 private:
  void Push();
  void Renumber();
  // The group a new feature at the pixel joins (see AddPoint).
  std::int32_t NearestGroup(double x, double y) const;

  DetectionResult result_;
  DetectionInput input_;
  DetectionOptions options_;
  std::vector<std::vector<DetectedFeature>> undo_, redo_;
  std::vector<double> undoK_, redoK_;
  // Each state's identity, for Modified: the present one, those of the
  // history, the next new one and the one last saved.
  std::vector<std::uint64_t> undoId_, redoId_;
  std::uint64_t id_ = 0, nextId_ = 1, savedId_ = 0;
};

}  // namespace vorla::detection

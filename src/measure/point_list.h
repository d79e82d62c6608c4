// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The measuring window's list of points on an image and the disk they are
// measured against, with undo and redo of every change. Window-free.

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/circle_fit.h"

namespace vorla::measure {

// A clicked point: pixel (x right, y down, the centre of the top-left pixel
// at 0, 0), the observer's group label and note. Its number is its place in
// the list, from 1.
struct MeasuredPoint {
  double X = 0;
  double Y = 0;
  std::string Group;
  std::string Note;
};

// Everything one undo step brings back: the disk and the list.
struct MeasureState {
  imaging::Circle Disk;
  std::vector<MeasuredPoint> Points;
};

// The list with its history. Each editing call below is one undo step; a
// drag calls Record() once when it starts and then MovePoint(..., false) or
// SetDisk(..., false) as the pointer moves.
class PointList {
 public:
  const MeasureState& State() const { return state_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(state_.Points.size()); }
  const MeasuredPoint& At(std::int32_t i) const {
    return state_.Points[static_cast<std::size_t>(i)];
  }

  // Saves the present state as an undo step and forgets the redo steps.
  void Record();

  // Appends a point with the group of the last point (empty for the first);
  // returns its index.
  std::int32_t Add(double x, double y, bool record = true);
  void MovePoint(std::int32_t i, double x, double y, bool record = true);
  void Remove(std::int32_t i, bool record = true);
  void SetGroup(std::int32_t i, std::string group, bool record = true);
  void SetNote(std::int32_t i, std::string note, bool record = true);
  void SetDisk(const imaging::Circle& disk, bool record = true);
  // A whole new state (a list read from a file): one undo step.
  void Replace(MeasureState state, bool record = true);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // How many steps Undo can take back (grows by one with each new step).
  std::size_t UndoDepth() const { return undo_.size(); }
  bool Undo();
  bool Redo();

  // Whether the list differs from the one last saved (or the empty list at
  // the start): undoing back to the saved state makes it unmodified again.
  bool Modified() const { return id_ != savedId_; }
  bool HasUnsavedPoints() const { return Modified() && !state_.Points.empty(); }
  void MarkSaved() { savedId_ = id_; }

 private:
  struct Step {
    MeasureState State;
    std::uint64_t Id = 0;
  };
  void Changed(bool record);

  MeasureState state_;
  std::vector<Step> undo_, redo_;
  std::uint64_t id_ = 0;
  std::uint64_t nextId_ = 1;
  std::uint64_t savedId_ = 0;
};

}  // namespace vorla::measure

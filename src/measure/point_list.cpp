// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/point_list.h"

#include <utility>

namespace vorla::measure {

void PointList::Record() {
  undo_.push_back(Step{state_, id_});
  redo_.clear();
}

void PointList::Changed(bool record) {
  if (record) Record();
  // A change without a step of its own continues the step a drag recorded.
  if (record || id_ == (undo_.empty() ? 0 : undo_.back().Id) || id_ == savedId_) id_ = nextId_++;
}

std::int32_t PointList::Add(double x, double y, bool record) {
  Changed(record);
  MeasuredPoint p;
  p.X = x;
  p.Y = y;
  if (!state_.Points.empty()) p.Group = state_.Points.back().Group;
  state_.Points.push_back(std::move(p));
  return Count() - 1;
}

void PointList::MovePoint(std::int32_t i, double x, double y, bool record) {
  if (i < 0 || i >= Count()) return;
  Changed(record);
  state_.Points[static_cast<std::size_t>(i)].X = x;
  state_.Points[static_cast<std::size_t>(i)].Y = y;
}

void PointList::Remove(std::int32_t i, bool record) {
  if (i < 0 || i >= Count()) return;
  Changed(record);
  state_.Points.erase(state_.Points.begin() + i);
}

void PointList::SetGroup(std::int32_t i, std::string group, bool record) {
  if (i < 0 || i >= Count() || At(i).Group == group) return;
  Changed(record);
  state_.Points[static_cast<std::size_t>(i)].Group = std::move(group);
}

void PointList::SetNote(std::int32_t i, std::string note, bool record) {
  if (i < 0 || i >= Count() || At(i).Note == note) return;
  Changed(record);
  state_.Points[static_cast<std::size_t>(i)].Note = std::move(note);
}

void PointList::SetDisk(const imaging::Circle& disk, bool record) {
  Changed(record);
  state_.Disk = disk;
}

void PointList::Replace(MeasureState state, bool record) {
  Changed(record);
  state_ = std::move(state);
}

bool PointList::Undo() {
  if (undo_.empty()) return false;
  redo_.push_back(Step{std::move(state_), id_});
  state_ = std::move(undo_.back().State);
  id_ = undo_.back().Id;
  undo_.pop_back();
  return true;
}

bool PointList::Redo() {
  if (redo_.empty()) return false;
  undo_.push_back(Step{std::move(state_), id_});
  state_ = std::move(redo_.back().State);
  id_ = redo_.back().Id;
  redo_.pop_back();
  return true;
}

}  // namespace vorla::measure

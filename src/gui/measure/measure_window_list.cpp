// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring window's list of points: the table and the canvas drawn
// from it, selection, deletion, the one history of Undo and Redo, and
// Copy Rows.
#include "gui/measure/measure_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>
#include <QTableWidget>
#include <algorithm>

#include "gui/measure/find_spots.h"
#include "gui/measure/image_canvas.h"
#include "gui/measure/measure_window_helpers.h"
#include "imaging/pixel_to_sun.h"
#include "measure/list_file.h"

namespace vorla::gui::measure {

using namespace window_helpers;

void TMeasureWindow::RefreshList() {
  refreshing_ = true;
  context_.Disk = list_.State().Disk;
  // The found spots follow the disk, orientation and instant shown.
  if (spots_ != nullptr && spots_->Review().Result().Ok) {
    const detection::DetectionInput in = SpotInput();
    if (spots_->Review().FrameDiffers(in)) spots_->Reframe(in, SpotsDate(), SpotsTime());
  }
  UpdateRegions();
  const QSignalBlocker block(table_);
  const std::int32_t n = list_.Count();
  if (selected_ >= n) selected_ = n - 1;
  table_->setRowCount(n);
  for (std::int32_t i = 0; i < n; ++i) {
    const vorla::measure::MeasuredPoint& p = list_.At(i);
    const imaging::PixelOnSun sun = tables::MeasurePixel(context_, p.X, p.Y);
    const bool on = sun.OnDisk && instantOk_;
    const std::int32_t noaa =
        on ? regions::NearestRegionNumber(sun.Position.Latitude, sun.CentralMeridianDeg, regionsAt_)
           : 0;
    const QString texts[kColumnCount] = {
        QString::number(i + 1),
        ToQString(p.Group),
        FixedText(p.X, kPixelDecimals),
        FixedText(p.Y, kPixelDecimals),
        on ? Signed(sun.Position.Latitude, kAngleDecimals) : QStringLiteral("-"),
        on ? FixedText(sun.Position.Longitude, kAngleDecimals) : QStringLiteral("-"),
        on ? Signed(sun.CentralMeridianDeg, kAngleDecimals) : QStringLiteral("-"),
        on ? FixedText(sun.Mu, kMuDecimals) : QStringLiteral("-"),
        noaa > 0 ? QString::number(noaa) : QString(),
        ToQString(p.Note)};
    for (int c = 0; c < kColumnCount; ++c) {
      QTableWidgetItem* item = table_->item(i, c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        table_->setItem(i, c, item);
      }
      item->setText(texts[c]);
      Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
      if (c == kColGroup || c == kColNote) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      if (c != kColGroup && c != kColNote)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  table_->resizeColumnsToContents();
  if (selected_ >= 0) {
    if (table_->currentRow() != selected_ || table_->selectionModel()->selectedRows().isEmpty()) {
      table_->selectRow(selected_);
    }
  } else {
    table_->clearSelection();
  }
  CanvasScene scene;
  scene.List = &list_;
  scene.Grid = gridShown_ && instantOk_ ? &grid_ : nullptr;
  scene.Selected = selected_;
  scene.LimbPoints = &limbPoints_;
  scene.Regions = regionMarks_.empty() ? nullptr : &regionMarks_;
  if (spots_ != nullptr) {
    scene.Extra = [this](QPainter& p, double scale, QPointF origin, double width) {
      spots_->Draw(p, scale, origin, width);
    };
  }
  canvas_->SetScene(scene);
  UpdateParameters();
  UpdateActions();
  setWindowModified(HasUnsavedChanges());
  refreshing_ = false;
}

void TMeasureWindow::OnTableEdited(int row, int column) {
  QTableWidgetItem* item = table_->item(row, column);
  if (item == nullptr) return;
  const std::string text = item->text().toStdString();
  if (column == kColGroup) list_.SetGroup(row, text);
  if (column == kColNote) list_.SetNote(row, text);
  RefreshList();
}

void TMeasureWindow::SelectPoint(std::int32_t index) {
  selected_ = index;
  RefreshList();
}

void TMeasureWindow::DeletePoint(std::int32_t index) {
  if (index < 0 || index >= list_.Count()) return;
  list_.Remove(index);
  if (selected_ >= list_.Count()) selected_ = list_.Count() - 1;
  RefreshList();
}

void TMeasureWindow::NoteNewSteps() {
  const std::size_t points = list_.UndoDepth();
  const std::size_t spots = spots_ != nullptr ? spots_->Review().UndoDepth() : 0;
  bool added = false;
  for (; pointDepth_ < points; ++pointDepth_, added = true) undoKinds_.push_back(StepKind::Points);
  for (; spotDepth_ < spots; ++spotDepth_, added = true) undoKinds_.push_back(StepKind::Spots);
  if (added) redoKinds_.clear();
  pointDepth_ = points;
  spotDepth_ = spots;
}

void TMeasureWindow::Undo() {
  NoteNewSteps();
  if (undoKinds_.empty()) return;
  const StepKind kind = undoKinds_.back();
  undoKinds_.pop_back();
  redoKinds_.push_back(kind);
  // The depth it will have, so that the refresh inside sees no new step.
  if (kind == StepKind::Points) {
    --pointDepth_;
    list_.Undo();
  } else {
    --spotDepth_;
    spots_->Undo();  // emits Changed: the list refreshes
  }
  pointDepth_ = list_.UndoDepth();
  spotDepth_ = spots_ != nullptr ? spots_->Review().UndoDepth() : 0;
  RefreshList();
}

void TMeasureWindow::Redo() {
  NoteNewSteps();
  if (redoKinds_.empty()) return;
  const StepKind kind = redoKinds_.back();
  redoKinds_.pop_back();
  undoKinds_.push_back(kind);
  if (kind == StepKind::Points) {
    ++pointDepth_;
    list_.Redo();
  } else {
    ++spotDepth_;
    spots_->Redo();
  }
  pointDepth_ = list_.UndoDepth();
  spotDepth_ = spots_ != nullptr ? spots_->Review().UndoDepth() : 0;
  RefreshList();
}

void TMeasureWindow::CopySelectedRows() {
  std::vector<std::int32_t> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows())
    rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  if (rows.empty()) {
    for (std::int32_t i = 0; i < list_.Count(); ++i) rows.push_back(i);
  }
  std::string text = vorla::measure::ListTsv(context_, list_.State(), rows);
  // After Find Spots: the selected features (all when none is selected)
  // below, with vorla-calc detect's header.
  if (spots_ != nullptr && spots_->Review().Result().Ok) {
    std::vector<std::int32_t> features;
    for (const QModelIndex& index : spots_->Table()->selectionModel()->selectedRows()) {
      features.push_back(index.row());
    }
    if (!text.empty()) text += '\n';
    text += vorla::measure::SpotsTsv(spots_->Review().Result(),
                                     QFileInfo(path_).fileName().toStdString(), SpotsDate(),
                                     SpotsTime(), features);
  }
  QApplication::clipboard()->setText(ToQString(text));
}

}  // namespace vorla::gui::measure

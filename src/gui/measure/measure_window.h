// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The measuring window: one solar image with its disk, the heliographic
// grid of the instant and orientation, the numbered points the observer
// clicks and their list. Several may be open, one per image.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

#include "cli/measure_rows.h"
#include "grid/disk_grid.h"
#include "measure/display_levels.h"
#include "measure/display_stretch.h"
#include "measure/opened_image.h"
#include "measure/point_list.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QMimeData;
class QPushButton;
class QSlider;
class QSplitter;
class QTableWidget;

namespace vorla::measure {

class TImageCanvas;

// Columns of the list table.
enum ListColumn : int {
  kColNumber, kColGroup, kColX, kColY, kColLatitude, kColLongitude, kColCmd, kColMu, kColNote,
  kColumnCount
};

class TMeasureWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Takes the image as read; the window deletes itself when closed.
  TMeasureWindow(OpenedImage image, const InstantDefaults& defaults, QWidget* parent = nullptr);
  ~TMeasureWindow() override;

  PointList& List() { return list_; }
  const cli::MeasureContext& Context() const { return context_; }
  TImageCanvas* Canvas() const { return canvas_; }
  QTableWidget* Table() const { return table_; }
  const QString& ImagePath() const { return path_; }
  std::int32_t SelectedPoint() const { return selected_; }

  // The list as CSV, as Save List writes it.
  std::string ListText() const;
  // Saves to `path` (atomically); false with a message box on failure
  // unless `quiet`.
  bool SaveListTo(const QString& path, bool quiet = false);
  // Reads a saved list onto this image; false with the reason.
  bool LoadListFrom(const QString& path, QString& reason);
  // The image with grid and markers at the image's own size.
  QImage RenderPicture() const;
  bool ExportPictureTo(const QString& path);

  void SetInstant(cli::Date day, cli::Time at);
  void SetNorth(double deg);
  // Solar north up: the window turns by the instant's P itself.
  void SetSolarNorthUp(bool on);
  bool SolarNorthUp() const;
  QString NorthSourceText() const;
  // The camera's clock minus UT ("+01:00", "UT") for this image's camera
  // model, kept in the settings file and applied to the instant; false
  // when the text is not an offset or the image has no camera time.
  bool SetCameraOffset(const QString& offset);
  void SetEastLeft(bool left);
  void SetGridShown(bool on);
  void SetStretch(const Stretch& s);
  const Stretch& CurrentStretch() const { return stretch_; }
  void SetLimbMode(bool on);
  // Fits the circle to the limb points clicked so far (3 or more); one undo step.
  bool FitLimbPoints();
  void SelectPoint(std::int32_t index);
  void DeletePoint(std::int32_t index);
  void Undo();
  void Redo();
  void CopySelectedRows();
  QString StatusText() const;
  // Answers the question asked on closing with unsaved points (tests).
  void SetCloseQuestion(std::function<int()> ask) { askClose_ = std::move(ask); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  QWidget* BuildPanel();
  void RebuildPicture(bool refit);
  void Recompute();  // instant, grid, table after any change
  void RefreshList();  // table and canvas from the list
  void UpdateParameters();
  void ShowPointer(double x, double y, bool inside);
  void OnTableEdited(int row, int column);
  void SaveList();
  void SaveListAs();
  void OpenList();
  void ExportPicture();
  void UpdateActions();
  void PlaceWindow();         // size and place from the settings file or the screen
  void SaveWindowSettings();  // size, place and splitters into the settings file
  void UpdateNorthSource();
  void ApplyCameraOffset();

  OpenedImage image_;
  InstantDefaults defaults_;
  QString path_;
  QString listPath_;
  PointList list_;
  cli::YearCache years_;
  cli::MeasureContext context_;
  bool instantOk_ = false;
  QString instantError_;
  DiskGrid grid_;
  bool gridShown_ = true;
  Stretch stretch_;
  DisplayIndex display_;  // the image's values as indices, with their pyramid
  std::vector<imaging::Point2> limbPoints_;
  bool limbMode_ = false;
  std::int32_t selected_ = -1;
  bool refreshing_ = false;
  std::function<int()> askClose_;

  TImageCanvas* canvas_ = nullptr;
  QTableWidget* table_ = nullptr;
  QDateTimeEdit* when_ = nullptr;
  QLabel* whenNote_ = nullptr;
  QDoubleSpinBox* north_ = nullptr;
  QComboBox* northMode_ = nullptr;  // celestial north at an angle / solar north up
  QLabel* northSource_ = nullptr;
  bool northTyped_ = false;         // the angle was changed by hand
  QComboBox* cameraOffset_ = nullptr;
  QPushButton* applyOffset_ = nullptr;
  QSplitter* split_ = nullptr;
  QSplitter* right_ = nullptr;
  QComboBox* east_ = nullptr;
  QLabel* parameters_ = nullptr;
  QCheckBox* showGrid_ = nullptr;
  QPushButton* limbButton_ = nullptr;
  QPushButton* fitLimbButton_ = nullptr;
  QLabel* diskLabel_ = nullptr;
  QSlider* brightness_ = nullptr;
  QSlider* contrast_ = nullptr;
  QComboBox* curve_ = nullptr;
  QLabel* pointer_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
};

// Opens one measuring window per file. A file that cannot be read: a
// message box naming it and the reason (`report` instead, when given).
// Returns the windows opened.
std::vector<TMeasureWindow*> OpenMeasureWindows(
    const QStringList& files, const InstantDefaults& defaults, QWidget* dialogParent,
    const std::function<void(const QString& file, const QString& reason)>& report = {});

// The local files among the URLs of a drop.
QStringList DroppedFiles(const QMimeData* data);

}  // namespace vorla::measure

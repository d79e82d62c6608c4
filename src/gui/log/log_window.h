// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Log window (File > Observation Log...): the observations of the log,
// one opened back in a measuring window, and the log's three pictures
// drawn live from the file.

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>

#include "measure/opened_image.h"

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace vorla::gui::log {

class TLogWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `logPath` empty: the log file of the measuring window's settings file
  // (Log File...), else the default log. `defaults` for the measuring
  // windows it opens (and the folder of that settings file).
  TLogWindow(QString logPath, vorla::measure::InstantDefaults defaults, QWidget* parent = nullptr);

  const QString& LogPath() const { return logPath_; }
  QTableWidget* Table() const { return table_; }
  QTabWidget* Tabs() const { return tabs_; }
  // The picture shown on a plot tab (1 wolf, 2 butterfly, 3 track).
  QImage PlotImage(int tab) const;

  // Reads the log again: the list and the pictures.
  void Reload();
  // Opens the observation of `row` in a measuring window with its points;
  // false with the reason.
  bool OpenRow(int row, QString& reason);
  // Deletes the observation of `row` (asks first unless `ask` is false).
  bool DeleteRow(int row, bool ask = true);
  void SetTrackGroup(const QString& group);
  // Log File...: shows the log at `path` from now on and keeps it in the
  // measuring window's settings file, so that Save to Log writes there too;
  // false when the settings file cannot be written.
  bool SetLogFile(const QString& path);
  // The text of the status line (the last error, or the count).
  QString StatusText() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void DrawPlots();
  void ShowPlot(int tab, const QImage& image);

  QString logPath_;
  vorla::measure::InstantDefaults defaults_;
  QTabWidget* tabs_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* plots_[4] = {};
  QLineEdit* trackGroup_ = nullptr;
  QLabel* status_ = nullptr;
  std::vector<std::int64_t> ids_;
};

// Opens (or raises) the one Log window of the program.
TLogWindow* ShowLogWindow(const vorla::measure::InstantDefaults& defaults, QWidget* parent);

}  // namespace vorla::gui::log

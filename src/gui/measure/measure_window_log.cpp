// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring window's Save to Log (Ctrl+L): what the window shows, as one
// observation of its image in the observation log.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

#include "obslog/sources.h"
#include "gui/measure/find_spots.h"
#include "gui/measure/measure_window.h"
#include "obslog/database.h"
#include "obslog/file_hash.h"
#include "measure/window_settings.h"

namespace vorla::measure {

TMeasureWindow::LogResult TMeasureWindow::SaveToLogFile(const QString& logPath, bool replace,
                                                        QString& message) {
  if (!instantOk_) {
    message = tr("The instant has no solar parameters: %1").arg(instantError_);
    return LogResult::Failed;
  }
  obslog::ObservationRecord o;
  obslog::ObservationOfMeasurement(context_, list_.State(), o);
  // After Find Spots: the spots as the panel shows them, with the user's
  // corrections, instead of the clicked points.
  if (spots_ != nullptr && spots_->Review().Result().Ok) {
    obslog::ObservationOfDetection(spots_->Review().Result(), o);
  }
  o.Source = obslog::kSourceImage;
  o.SourceFile = QFileInfo(path_).absoluteFilePath().toStdString();
  obslog::FileDigest digest;
  std::string reason;
  if (!obslog::DigestFile(path_.toStdString(), digest, reason)) {
    message = tr("%1 cannot be read: %2").arg(path_, QString::fromStdString(reason));
    return LogResult::Failed;
  }
  o.SourceSize = digest.Size;
  o.SourceSha256 = digest.Sha256;
  obslog::Error error;
  auto db = obslog::Database::Open(logPath.toStdString(), error);
  if (!db || !db->Add(o, replace, error)) {
    message = tr("%1: %2").arg(logPath, QString::fromStdString(error.Message));
    return error.Kind == obslog::ErrorKind::Duplicate ? LogResult::Duplicate : LogResult::Failed;
  }
  message = tr("Saved to the log as observation %1 (%2 groups, %3 spots)")
                .arg(o.Id)
                .arg(o.Groups)
                .arg(o.Spots);
  return LogResult::Saved;
}

bool TMeasureWindow::SetLogFile(const QString& path) {
  if (path.isEmpty()) return false;
  logPath_ = path;
  MeasureSettings settings = ReadMeasureSettings(defaults_.Directory);
  settings.LogPath = QFile::encodeName(path).toStdString();
  if (!WriteMeasureSettings(defaults_.Directory, settings)) {
    statusBar()->showMessage(tr("Could not keep the log file in %1.")
                                 .arg(QLatin1String(kMeasureSettingsFileName)));
    return false;
  }
  statusBar()->showMessage(tr("Save to Log writes into %1").arg(path));
  return true;
}

void TMeasureWindow::ChooseLogFile() {
  QString start = logPath_;
  if (start.isEmpty()) start = QString::fromStdString(obslog::DefaultLogPath());
  // An existing log or a new file: the log is made on the first save.
  const QString path = QFileDialog::getSaveFileName(
      this, tr("Log File"), start, tr("Observation logs (*.sqlite *.db);;All files (*)"), nullptr,
      QFileDialog::DontConfirmOverwrite);
  if (!path.isEmpty()) SetLogFile(path);
}

void TMeasureWindow::SaveToLog() {
  QString path = logPath_;
  if (path.isEmpty()) {
    // The default log, in its folder made on first use.
    path = QString::fromStdString(obslog::DefaultLogPath());
    if (path.isEmpty()) {
      QMessageBox::warning(this, tr("Save to Log"), tr("No HOME folder for the log."));
      return;
    }
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  QString message;
  LogResult result = SaveToLogFile(path, false, message);
  if (result == LogResult::Duplicate &&
      QMessageBox::question(this, tr("Save to Log"),
                            tr("This image at this instant is already in the log. Replace it?")) ==
          QMessageBox::Yes) {
    result = SaveToLogFile(path, true, message);
  }
  if (result == LogResult::Saved) {
    statusBar()->showMessage(message);
  } else if (result == LogResult::Failed) {
    QMessageBox::warning(this, tr("Save to Log"), message);
  }
}

}  // namespace vorla::measure

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Save to Log's question: the observer, instrument and seeing (offered as
// last given), k, and a label for each group (its NOAA number where the
// regions are loaded, else its number), all of which the observer can
// change before the observation goes into the log.

#include <QDialog>

#include "obslog/records.h"
#include "obslog/sources.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QTableWidget;

namespace vorla::gui::measure {

// Columns of the groups' table.
enum LogGroupColumn : int { kLogGroupNumber, kLogGroupNoaa, kLogGroupClass, kLogGroupLabel };

class TSaveToLogDialog : public QDialog {
  Q_OBJECT
 public:
  // `offered`: what the fields show first; `groups`: the observation's
  // groups, one row each, in the order of its GroupList.
  TSaveToLogDialog(const obslog::ObserverDetails& offered,
                   const std::vector<obslog::GroupRecord>& groups, QWidget* parent = nullptr);
  // What the fields say now.
  obslog::ObserverDetails Details() const;

  QLineEdit* Observer() const { return observer_; }
  QLineEdit* Instrument() const { return instrument_; }
  QComboBox* Seeing() const { return seeing_; }
  QDoubleSpinBox* K() const { return k_; }
  QTableWidget* Groups() const { return groups_; }

 private:
  QLineEdit* observer_ = nullptr;
  QLineEdit* instrument_ = nullptr;
  QComboBox* seeing_ = nullptr;
  QDoubleSpinBox* k_ = nullptr;
  QTableWidget* groups_ = nullptr;
};

}  // namespace vorla::gui::measure

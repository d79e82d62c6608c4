// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About window: the program's name and version, a copyright line, a
// distribution notice and a web-address line, with an OK button. Modal; the
// opener builds a fresh one for every opening.

#include "gui/dialogs/dialog_setup.h"

class QLabel;

namespace vorla::gui::dialogs {

class TAboutForm : public TFixedDialog {
  Q_OBJECT
 public:
  explicit TAboutForm(QWidget* parent = nullptr);

  // Fills the copyright, distribution and web-address lines.
  void FormActivate() override;

  static const char* const kCopyright;
  static const char* const kDistribution;
  static const char* const kWebAddress;

 private:
  QLabel* copyright_;
  QLabel* distribution_;
  QLabel* web_;
};

}  // namespace vorla::gui::dialogs

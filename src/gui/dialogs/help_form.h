// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Help window: a fixed page of instructions in a vertically scrolling
// area. Modal; the opener builds a fresh one for every opening.

#include "gui/dialogs/dialog_setup.h"

class QLabel;
class QScrollArea;
class QWidget;

namespace vorla::gui::dialogs {

class THelpForm : public TFixedDialog {
  Q_OBJECT
 public:
  explicit THelpForm(QWidget* parent = nullptr);

  // Fills the labels; the same page on every activation.
  void FormActivate() override;

 private:
  QScrollArea* scrollBox_;
  QWidget* page_;
  QLabel* title_;
};

}  // namespace vorla::gui::dialogs

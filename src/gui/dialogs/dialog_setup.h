// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Help and About windows share: a modal dialog of fixed size with
// only a close box, in the window font, that fills itself in FormActivate
// when it is shown and each time it becomes the active window.

#include <QDialog>
#include <QString>

class QEvent;
class QShowEvent;

namespace vorla::gui::dialogs {

class TFixedDialog : public QDialog {
 public:
  TFixedDialog(QWidget* parent, const QString& objectName, const QString& title, int width,
               int height);

  virtual void FormActivate() = 0;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace vorla::gui::dialogs

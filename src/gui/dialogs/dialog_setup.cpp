// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/dialog_setup.h"

#include <QEvent>

#include "gui/bindings.h"

namespace vorla::gui::dialogs {

TFixedDialog::TFixedDialog(QWidget* parent, const QString& objectName, const QString& title,
                           int width, int height)
    : QDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(title);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
  gui::LoadWindowFont();
  setFont(gui::WindowFont(12));
  setFixedSize(width, height);
}

bool TFixedDialog::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(event);
}

void TFixedDialog::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
}

}  // namespace vorla::gui::dialogs

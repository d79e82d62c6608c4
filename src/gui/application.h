// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: Qt's, with the standard display of an exception
// that escapes the handling of an event (the program then goes on).

#include <QApplication>

namespace vorla::gui {

class VorlaApplication : public QApplication {
  Q_OBJECT
 public:
  VorlaApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vorla::gui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/application.h"

#include <exception>

#include "gui/main_window.h"
#include "gui/bindings.h"

namespace vorla {

VorlaApplication::VorlaApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The title the task bar shows for the program; message boxes use it too.
  setApplicationName(QString::fromUtf8(kApplicationTitle));
}

bool VorlaApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    widgets::ShowException(&e);
  } catch (...) {
    widgets::ShowException(nullptr);
  }
  return false;
}

}  // namespace vorla

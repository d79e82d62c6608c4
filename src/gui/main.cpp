// SPDX-License-Identifier: GPL-3.0-or-later
// The program: the application object, the main window, the event loop.

#include <cstdio>
#include <exception>
#include <optional>

#include "gui/qt_application.h"
#include "gui/qt_main_window.h"
#include "gui/qt_bindings.h"

int main(int argc, char** argv) {
  std::optional<vorla::VorlaApplication> app;
  try {
    app.emplace(argc, argv);
    vorla::TVorlaWindow window;
    window.show();
    app->exec();
  } catch (const std::exception& e) {
    if (app) {
      vorla::widgets::ShowException(&e);
    } else {
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
  return 0;
}

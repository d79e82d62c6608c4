// SPDX-License-Identifier: GPL-3.0-or-later
// The program: the application object, the main window, the event loop.

#include <cstdio>
#include <exception>
#include <optional>

#include <QStringList>

#include "gui/application.h"
#include "gui/bindings.h"
#include "gui/main_window.h"

int main(int argc, char** argv) {
  std::optional<vorla::gui::VorlaApplication> app;
  try {
    app.emplace(argc, argv);
    vorla::gui::TVorlaWindow window;
    window.show();
    // `vorla IMAGE...`: a measuring window for each image.
    QStringList images = QCoreApplication::arguments();
    images.removeFirst();
    window.OpenImages(images);
    app->exec();
  } catch (const std::exception& e) {
    if (app) {
      vorla::gui::ShowException(&e);
    } else {
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up as the user gets it - the same application object,
// the same main window (its font, settings and table load, FormCreate, the
// first disk picture) - ending right after the window's first paint.

#include "first_paint.h"
#include "gui/application.h"
#include "gui/main_window.h"

int main(int argc, char** argv) {
  vorla::gui::VorlaApplication app(argc, argv);
  vorla::gui::TVorlaWindow window;
  QuitAfterFirstPaint quit;
  window.installEventFilter(&quit);
  window.show();
  return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for the start-up benchmark: a plain Qt Widgets main window with
// an empty menu bar and a client area of the program's size, ending right
// after its first paint. With the argument --caption the client area also
// shows one line of text, so the window pays for Qt's fonts as any window
// with text does.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

#include "first_paint.h"

namespace {
constexpr int kClientWidth = 688;
constexpr int kClientHeight = 342;
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.menuBar()->setNativeMenuBar(false);
  auto* client = new QWidget(&window);
  client->setFixedSize(kClientWidth, kClientHeight);
  window.setCentralWidget(client);
  if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("--caption")) {
    auto* caption = new QLabel(QStringLiteral("Heliographic Latitude and Longitude"), client);
    caption->move(20, 20);
  }
  QuitAfterFirstPaint quit;
  window.installEventFilter(&quit);
  window.show();
  return app.exec();
}

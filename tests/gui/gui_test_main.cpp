// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the GUI tests: one QApplication for all of them, on the
// platform QT_QPA_PLATFORM names (offscreen in the test command).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // Without a display (a build listing the tests, CI) use the offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

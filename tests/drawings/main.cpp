// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the drawing reader's tests: one Qt application on the offscreen
// platform for the tests that draw in this process (vorla-calc makes its
// own when it has none, which the tests of the real program exercise).
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
  char name[] = "vorla_drawings_tests";
  char option[] = "-platform";
  char platform[] = "offscreen";
  char* qtArgv[] = {name, option, platform, nullptr};
  int qtArgc = 3;
  QGuiApplication app(qtArgc, qtArgv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

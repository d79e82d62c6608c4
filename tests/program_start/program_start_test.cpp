// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own application object and main window, in a process of
// their own; ctest runs it once more with QT_STYLE_OVERRIDE=windows, as a
// user may start it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/application.h"
#include "gui/main_window.h"
#include "test_dir.h"

namespace vorla::gui {
namespace {

// The shared objects this process has mapped whose path contains `part`.
std::vector<std::string> MappedFiles(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  std::vector<std::string> found;
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(part) != std::string::npos && (found.empty() || found.back() != path)) {
      found.push_back(path);
    }
  }
  return found;
}

// Pixels of `icon` at 16 x 16 that are not transparent.
int DrawnPixels(const QIcon& icon) {
  const QImage image = icon.pixmap(16, 16).toImage();
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return drawn;
}

// Up to its first paint the program reads no image file: no image-format
// plugin (TIFF, WebP, SVG ...) is loaded until the user opens an image.
// Checked first, before anything else in this process reads an image.
TEST(ProgramStart, NoImageFormatPluginUpToTheFirstPaint) {
  vorla::test::TempDir dir;
  WindowEnvironment env;
  env.Directory = dir.Path();
  TVorlaWindow window(env);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  EXPECT_EQ(MappedFiles("/imageformats/"), std::vector<std::string>{});
  EXPECT_EQ(MappedFiles("libQt6Svg"), std::vector<std::string>{});

  // Opening an image still finds them.
  const QImage image(QStringLiteral(VORLA_TEST_FIXTURES "/images/clean.png"));
  EXPECT_FALSE(image.isNull());
}

// The extension button of a menu bar too narrow for its menus still shows
// its arrows, across and down.
TEST(ProgramStart, ExtensionButtonsHaveArrows) {
  for (const QStyle::StandardPixmap icon :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    EXPECT_GT(DrawnPixels(QApplication::style()->standardIcon(icon)), 10) << icon;
  }
  vorla::test::TempDir dir;
  WindowEnvironment env;
  env.Directory = dir.Path();
  TVorlaWindow window(env);
  auto* extension =
      window.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
  ASSERT_NE(extension, nullptr);
  EXPECT_GT(DrawnPixels(extension->icon()), 10);
}

// The group boxes look as Fusion draws them (with a title, without one,
// checkable), pixel for pixel. After the test above, which needs a process
// that has read no image.
TEST(ProgramStart, GroupBoxesAsFusionDrawsThem) {
  const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
  ASSERT_NE(proxy, nullptr);
  if (proxy->baseStyle()->name().toLower() != QLatin1String("fusion")) {
    GTEST_SKIP() << "not over Fusion";
  }
  std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
  for (const auto& [title, checkable] : std::vector<std::pair<QString, bool>>{
           {QStringLiteral("Solar Parameters"), false}, {QString(), false}, {QString(), true}}) {
    QGroupBox box(title);
    box.setCheckable(checkable);
    box.setGeometry(0, 0, 180, 70);
    const QImage ours = box.grab().toImage();
    box.setStyle(fusion.get());
    const QImage theirs = box.grab().toImage();
    EXPECT_EQ(ours, theirs) << title.toStdString() << ' ' << checkable;
  }
}

// The style the user chose (-style, QT_STYLE_OVERRIDE) stays the one the
// window is drawn with, under the program's own; so do the other icons.
TEST(ProgramStart, ChosenStyleKept) {
  const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
  ASSERT_NE(proxy, nullptr);
  const QString chosen = qEnvironmentVariable("QT_STYLE_OVERRIDE", QStringLiteral("fusion"));
  EXPECT_EQ(proxy->baseStyle()->name().toLower(), chosen.toLower());
  EXPECT_GT(DrawnPixels(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon)), 10);
}

}  // namespace
}  // namespace vorla::gui

int main(int argc, char** argv) {
  // Without a display (a build listing the tests) the offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  vorla::gui::VorlaApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

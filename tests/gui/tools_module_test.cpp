// SPDX-License-Identifier: GPL-3.0-or-later
// The tools module loaded on first use: the main window's items exist
// without it, the measuring item opens a window through the real module of
// the build, and a module that cannot be loaded is named in a message box
// while the main window works on.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "gui/main_window.h"
#include "gui/measure/measure_window.h"
#include "gui/tools/tools_api.h"
#include "test_dir.h"
#include "tools_cast.h"
#include "with_modal.h"

namespace vorla::gui {
namespace {

const QString kModule = QStringLiteral(VORLA_TOOLS_MODULE);
const QString kImage = QStringLiteral(VORLA_TEST_FIXTURES "/images/clean.png");

using vorla::test::WithModal;

bool ModuleLoaded() {
  void* handle = dlopen(QFile::encodeName(kModule).constData(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);  // the reference RTLD_NOLOAD took
  return true;
}

std::vector<gui::measure::TMeasureWindow*> MeasureWindows() {
  std::vector<gui::measure::TMeasureWindow*> found;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* m = vorla::test::ToolsCast<gui::measure::TMeasureWindow>(w);
    if (m != nullptr && m->isVisible()) found.push_back(m);
  }
  return found;
}

void CloseAll(const std::vector<gui::measure::TMeasureWindow*>& windows) {
  for (gui::measure::TMeasureWindow* w : windows) w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

WindowEnvironment Environment(const vorla::test::TempDir& dir) {
  WindowEnvironment env;
  env.Directory = dir.Path();
  return env;
}

// Building the window and its menus does not load the module; the first
// image does.
TEST(ToolsModule, LoadedOnFirstUseNotAtStart) {
  if (ModuleLoaded()) GTEST_SKIP() << "an earlier test in this process loaded the module";
  vorla::test::TempDir dir;
  TVorlaWindow main(Environment(dir));
  main.Tools().SetModulePath(kModule);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  for (const char* name : {"MeasureOnImage", "PrintDrawingBlank", "ExportGrid", "ObservationLog"}) {
    EXPECT_NE(main.findChild<QAction*>(QLatin1String(name)), nullptr) << name;
  }
  EXPECT_FALSE(ModuleLoaded());
  EXPECT_TRUE(main.Tools().LoadedPath().isEmpty());

  main.OpenImages({kImage});
  EXPECT_TRUE(ModuleLoaded());
  EXPECT_EQ(main.Tools().LoadedPath(), kModule);
  CloseAll(MeasureWindows());
}

// File > Measure on an Image..., the file dialog answered: a measuring
// window of the module's own code, with the main window's instant.
TEST(ToolsModule, MeasureItemOpensAMeasuringWindowThroughTheModule) {
  vorla::test::TempDir dir;
  TVorlaWindow main(Environment(dir));
  main.Tools().SetModulePath(kModule);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  CloseAll(MeasureWindows());
  QAction* item = main.findChild<QAction*>(QStringLiteral("MeasureOnImage"));
  ASSERT_NE(item, nullptr);

  const bool seen = WithModal(
      [&] { item->trigger(); },
      [&](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr) << modal->metaObject()->className();
        chooser->selectFile(kImage);
        static_cast<QDialog*>(chooser)->accept();  // QFileDialog::accept, as the Open button
      });
  ASSERT_TRUE(seen);

  const auto windows = MeasureWindows();
  ASSERT_EQ(windows.size(), 1u);
  // The module's copy of the class, not the test program's.
  EXPECT_NE(windows[0]->metaObject(), &gui::measure::TMeasureWindow::staticMetaObject);
  EXPECT_TRUE(windows[0]->windowTitle().startsWith(QStringLiteral("clean.png")));
  EXPECT_EQ(windows[0]->Context().Day.Year, main.Form().State.Year);
  EXPECT_EQ(main.Tools().LoadedPath(), kModule);
  CloseAll(windows);
}

// The path of the shared library that holds Qt's core (a real library
// without the tools' entry point).
QString QtCorePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&qVersion), &info) == 0 || info.dli_fname == nullptr)
    return {};
  return QFile::decodeName(info.dli_fname);
}

// A module that cannot be loaded (missing, not a shared object, no entry
// point, another version): a message box naming the file and the reason, no window, and the main
// window works on; a later item tries again and finds the right module.
TEST(ToolsModule, UnloadableModuleNamedAndTheMainWindowWorksOn) {
  vorla::test::TempDir dir;
  const QString notElf = QString::fromStdString(dir.File("text.so"));
  {
    QFile f(notElf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Longer than an ELF header, so the loader reads it and finds no ELF.
    for (int i = 0; i < 16; ++i) f.write("not a shared object\n");
  }
  const QString qtCore = QtCorePath();
  ASSERT_FALSE(qtCore.isEmpty());
  struct Case {
    QString Path;
    QString Reason;  // part of the text: dlerror's, or the version check's
  };
  // The loader's own reason for a file it cannot open, in the language of
  // the user's locale as the program shows it ("No such file or
  // directory", "invalid ELF header" in English).
  const auto loaderReason = [](const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    void* handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_EQ(handle, nullptr) << name.constData();
    if (handle != nullptr) dlclose(handle);
    const char* error = dlerror();
    EXPECT_NE(error, nullptr) << name.constData();
    const QString all = QString::fromLocal8Bit(error != nullptr ? error : "");
    return all.mid(all.lastIndexOf(QStringLiteral(": ")) + 2);
  };
  const QString missing = QString::fromStdString(dir.File("missing/vorla_tools.so"));
  const Case cases[] = {
      {missing, loaderReason(missing)},
      {notElf, loaderReason(notElf)},
      {qtCore, QStringLiteral("vorla_tools_api")},  // undefined symbol
      {QStringLiteral(VORLA_TOOLS_OTHER_VERSION),
       QStringLiteral("version %1 of the tools; this program needs version %2")
           .arg(gui::tools::kToolsApiVersion + 1)
           .arg(gui::tools::kToolsApiVersion)},
  };

  TVorlaWindow main(Environment(dir));
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  CloseAll(MeasureWindows());
  QAction* flip = main.findChild<QAction*>(QStringLiteral("FlipMenu"));
  ASSERT_NE(flip, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    main.Tools().SetModulePath(c.Path);
    QString text;
    const bool seen = WithModal([&] { main.OpenImages({kImage}); },
                                [&](QWidget* modal) {
                                  auto* box = qobject_cast<QMessageBox*>(modal);
                                  ASSERT_NE(box, nullptr) << modal->metaObject()->className();
                                  text = box->text();
                                  box->accept();
                                });
    ASSERT_TRUE(seen);
    EXPECT_TRUE(text.contains(c.Path)) << text.toStdString();
    EXPECT_TRUE(text.contains(c.Reason)) << text.toStdString();
    EXPECT_TRUE(MeasureWindows().empty());
    EXPECT_TRUE(main.Tools().LoadedPath().isEmpty());
    // The main window works on.
    const int sign = main.Form().State.FlipSign;
    flip->trigger();
    EXPECT_EQ(main.Form().State.FlipSign, -sign);
  }

  main.Tools().SetModulePath(kModule);
  main.OpenImages({kImage});
  const auto windows = MeasureWindows();
  EXPECT_EQ(windows.size(), 1u);
  CloseAll(windows);
}

}  // namespace
}  // namespace vorla::gui

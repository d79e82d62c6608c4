// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tools module (the measuring window, the sheet dialog, the Log window
// and the libraries only they need) loaded the first time the main window
// asks for one of them, so that the program starts without them.

#include <QString>
#include <QStringList>

class QWidget;

namespace vorla::gui {

namespace tools {
struct ToolsApi;
}

class ToolsLoader {
 public:
  // The module's file name.
  static constexpr const char* kModuleFileName = "vorla_tools.so";

  // Where the program looks, in order, all from the executable's own folder
  // (never PATH, the working directory or the environment): beside the
  // executable (the build folder), ../lib/vorla/ and ../libexec/vorla/ (an
  // installed program).
  static QStringList DefaultPaths();

  // Looks at this one file instead (the tests name the build's module). A
  // relative path is taken from the executable's folder.
  void SetModulePath(const QString& path);

  // The module's table, loading the module the first time. When it cannot
  // be loaded (missing, unreadable, a symbol missing, another version): a
  // message box over `parent` naming the file and the reason, and nullptr;
  // the next call tries again.
  const tools::ToolsApi* Api(QWidget* parent);

  // The file loaded (empty before the first success).
  const QString& LoadedPath() const { return loaded_; }

 private:
  // The table of the file to use, or nullptr and the reason.
  const tools::ToolsApi* Load(const QString& path, QString& reason);

  QString path_;  // empty: DefaultPaths()
  QString loaded_;
  const tools::ToolsApi* api_ = nullptr;
};

}  // namespace vorla::gui

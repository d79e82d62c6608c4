// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tools_loader.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "gui/tools/tools_api.h"

namespace vorla::gui {

QStringList ToolsLoader::DefaultPaths() {
  const QDir dir(QCoreApplication::applicationDirPath());
  const QString name = QString::fromLatin1(kModuleFileName);
  return {dir.absoluteFilePath(name),
          QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../lib/vorla/") + name)),
          QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../libexec/vorla/") + name))};
}

void ToolsLoader::SetModulePath(const QString& path) {
  path_ = path.isEmpty() ? QString()
                         : QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(path);
}

const tools::ToolsApi* ToolsLoader::Load(const QString& path, QString& reason) {
  // An absolute path: dlopen searches nothing. RTLD_LOCAL keeps the
  // module's copies of the static libraries to itself; RTLD_NOW finds a
  // missing symbol now rather than in the middle of a window.
  dlerror();
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    reason = why != nullptr ? QString::fromLocal8Bit(why) : QStringLiteral("unknown error");
    return nullptr;
  }
  // Never closed: the windows it makes use its code until the program ends.
  auto entry = reinterpret_cast<tools::ToolsEntryPoint>(dlsym(handle, tools::kToolsEntryPoint));
  if (entry == nullptr) {
    const char* why = dlerror();
    reason = why != nullptr
                 ? QString::fromLocal8Bit(why)
                 : QStringLiteral("no entry point %1").arg(QLatin1String(tools::kToolsEntryPoint));
    return nullptr;
  }
  const tools::ToolsApi* api = entry();
  if (api == nullptr || api->Version != tools::kToolsApiVersion ||
      api->Size != sizeof(tools::ToolsApi)) {
    reason = QStringLiteral("version %1 of the tools; this program needs version %2")
                 .arg(api == nullptr ? 0U : api->Version)
                 .arg(tools::kToolsApiVersion);
    return nullptr;
  }
  return api;
}

const tools::ToolsApi* ToolsLoader::Api(QWidget* parent) {
  if (api_ != nullptr) return api_;
  QString path = path_;
  if (path.isEmpty()) {
    const QStringList candidates = DefaultPaths();
    path = candidates.first();
    for (const QString& c : candidates) {
      if (QFileInfo::exists(c)) {
        path = c;
        break;
      }
    }
  }
  QString reason;
  api_ = Load(path, reason);
  if (api_ == nullptr) {
    QMessageBox::warning(
        parent, QStringLiteral("Tools not available"),
        QStringLiteral("Cannot load %1: %2\n\nThe measuring window, the drawing sheets and the "
                       "observation log cannot open; the main window works on.")
            .arg(QDir::toNativeSeparators(path), reason));
    return nullptr;
  }
  loaded_ = path;
  return api_;
}

}  // namespace vorla::gui

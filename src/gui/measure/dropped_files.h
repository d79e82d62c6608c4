// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The local files among the URLs of a drop: what the main window and the
// measuring window accept before a measuring window opens. In a header of
// its own so that the main window needs none of the measuring window's code
// to accept a drop.

#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace vorla::gui::measure {

inline QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

}  // namespace vorla::gui::measure

#pragma once
// What the Help and About windows share: a modal dialog of fixed size with
// only a close box, in the window font.

#include <QDialog>
#include <QString>

namespace vorla {

void SetUpFixedDialog(QDialog& dialog, const QString& objectName, const QString& title,
                      int width, int height);

}  // namespace vorla

#include "dialogs/dialog_setup.h"

#include "widgets/qt_bindings.h"

namespace vorla {

void SetUpFixedDialog(QDialog& dialog, const QString& objectName, const QString& title,
                      int width, int height) {
  dialog.setObjectName(objectName);
  dialog.setWindowTitle(title);
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint);
  dialog.setModal(true);
  widgets::LoadWindowFont();
  dialog.setFont(widgets::WindowFont(12));
  dialog.setFixedSize(width, height);
}

}  // namespace vorla

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The measuring window's tables leave Tab to the focus chain (reading
// order through the panel); Ctrl+Tab and Ctrl+Shift+Tab move the current
// cell inside them instead.

#include <QKeyEvent>
#include <QTableWidget>
#include <algorithm>

namespace vorla::gui::measure {

// Ctrl+Tab (Ctrl+Shift+Tab, Ctrl+Backtab): the next (previous) cell of the
// table becomes current; true when the key was one of them.
inline bool MoveInsideTable(QTableWidget* table, QKeyEvent* event) {
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  if (!control || (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)) return false;
  const bool back =
      event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier) != 0;
  const int rows = table->rowCount(), columns = table->columnCount();
  if (rows > 0 && columns > 0) {
    int cell = std::max(0, table->currentRow()) * columns + std::max(0, table->currentColumn());
    cell = (cell + (back ? -1 : 1) + rows * columns) % (rows * columns);
    table->setCurrentCell(cell / columns, cell % columns);
  }
  event->accept();
  return true;
}

// The same for a table without a class of its own, as an event filter.
class TTableKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* table = qobject_cast<QTableWidget*>(watched);
    if (table != nullptr && event->type() == QEvent::KeyPress) {
      return MoveInsideTable(table, static_cast<QKeyEvent*>(event));
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace vorla::gui::measure

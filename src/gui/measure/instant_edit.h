// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The measuring window's UT box: a date-and-time edit whose sections step
// with the arrow keys as usual, and which takes a whole date and time typed
// over its selected text ("2005-01-11 23:59:32", or with a T between) at
// once: the text typed is read when Enter or Tab is pressed, when the box
// loses the focus or when the text is complete. A text that is no date and
// time puts the shown instant back.

#include <QDateTimeEdit>

namespace vorla::gui::measure {

class TInstantEdit : public QDateTimeEdit {
  Q_OBJECT
 public:
  explicit TInstantEdit(QWidget* parent = nullptr);
  // Whether a whole text is being typed (not yet read).
  bool Typing() const { return typing_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Reads the typed text; true when it was a date and time.
  bool Finish();
  void Show(const QString& text);

  bool typing_ = false;
  QString typed_;
  QString before_;                         // the text shown when the typing began
  const QValidator* validator_ = nullptr;  // the box's own, set aside while typing
};

}  // namespace vorla::gui::measure

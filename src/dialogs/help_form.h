#pragma once
// The Help window: a fixed page of instructions in a vertically scrolling
// area. Modal; the opener builds a fresh one for every opening.

#include <QDialog>

class QLabel;
class QScrollArea;
class QWidget;

namespace vorla {

class THelpForm : public QDialog {
  Q_OBJECT
 public:
  explicit THelpForm(QWidget* parent = nullptr);

  // Fills the labels; the same page on every activation.
  void FormActivate();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QScrollArea* scrollBox_;
  QWidget* page_;
  QLabel* title_;
};

}  // namespace vorla

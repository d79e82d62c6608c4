// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers every Qt part of the program shares.

#include <QLabel>
#include <QString>
#include <string_view>

class QWidget;

namespace vorla::gui {

// A model text (UTF-8) as a QString.
QString ToQString(std::string_view text);

// Places a window in the middle of the primary screen's free area.
void CentreOnScreen(QWidget* window);

// A label for a title in bold. The window font is a bitmap face without a
// bold weight; where the font found has none, the text is drawn twice, the
// second time one pixel to the right, as bitmap fonts were emboldened.
class BoldTitleLabel : public QLabel {
 public:
  explicit BoldTitleLabel(QWidget* parent = nullptr);
  // Whether the text is drawn twice (the font found is not bold).
  bool Emboldened() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vorla::gui

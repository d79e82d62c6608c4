// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The image control's canvas drawn with Qt into a QImage (Format_RGB32).
//
// Pixel rules: an ellipse's box has its right and bottom edges outside the
// figure; a 1-pixel line leaves its end point unpainted; text-out at (x, y)
// puts the text's top-left corner there, on a cell of exactly text width x
// text height in the brush colour while the brush is solid.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>

#include <array>
#include <vector>

#include "controls/canvas.h"

namespace vorla::gui {

class QtCanvas : public controls::Canvas {
 public:
  // A white image of the given size, in the application's default font.
  explicit QtCanvas(int width = 0, int height = 0);

  const QImage& Image() const { return image_; }
  // A new white image of the given size; the old picture is dropped.
  void Resize(int width, int height);
  void SetFont(const QFont& font) {
    font_ = font;
    metrics_ = QFontMetrics(font_);
    textHeight_ = metrics_.height();
    ascent_ = metrics_.ascent();
  }
  const QFont& Font() const { return font_; }

  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  void FillRect(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, std::string_view text) override;
  int TextWidth(std::string_view text) override;
  int TextHeight(std::string_view text) override;
  void SetBrushColor(controls::Rgb color) override;
  void SetBrushStyle(controls::BrushStyle style) override;
  void SetFontColor(controls::Rgb color) override;

 private:
  QImage image_;
  QFont font_;
  // Of font_, kept with it: asking Qt each time costs more than the drawing.
  QFontMetrics metrics_{font_};
  int textHeight_ = metrics_.height();
  int ascent_ = metrics_.ascent();
  QColor brushColor_{Qt::white};
  controls::BrushStyle brushStyle_ = controls::BrushStyle::Solid;
  QColor fontColor_{Qt::black};
  QPoint penPos_{0, 0};

  // The pixels Qt paints for an ellipse of one box size, as row spans
  // relative to the box's top-left corner: worked out once with Qt and then
  // filled directly, which is several times faster than Qt's own ellipse
  // and paints exactly the same pixels.
  struct Span {
    int Y, X0, X1;  // X0 <= x < X1
  };
  struct EllipseShape {
    int Width = -1, Height = -1;
    std::vector<Span> Outline, Interior;
  };
  const EllipseShape& ShapeOf(int boxWidth, int boxHeight);
  std::array<EllipseShape, 4> shapes_;
  std::size_t nextShape_ = 0;
};

}  // namespace vorla::gui

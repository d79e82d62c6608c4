// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/qt_canvas.h"

#include "gui/util.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vorla::gui {

namespace {

QColor ToQColor(controls::Rgb c) { return QColor(c.R, c.G, c.B); }

// The part of x1 <= x < x2, y1 <= y < y2 inside a w x h image; false when
// nothing is left. Works in 64 bits so no coordinate can overflow.
bool ClipBox(int x1, int y1, int x2, int y2, int w, int h, QRect& out) {
  const std::int64_t left = std::max<std::int64_t>(x1, 0);
  const std::int64_t top = std::max<std::int64_t>(y1, 0);
  const std::int64_t right = std::min<std::int64_t>(x2, w);
  const std::int64_t bottom = std::min<std::int64_t>(y2, h);
  if (left >= right || top >= bottom) return false;
  out = QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
              static_cast<int>(bottom - top));
  return true;
}

// Qt's own ellipse in the box x, y, width + 1, height + 1: with a 1-pixel
// pen and no antialiasing, Qt covers x .. x + width + 1, so the canvas box
// x1, y1, x2, y2 given as width x2 - x1 - 1 leaves its right and bottom
// edges outside.
void DrawEllipseWithQt(QImage& image, int x, int y, int width, int height, bool solid,
                       const QColor& brush) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(solid ? QBrush(brush) : QBrush(Qt::NoBrush));
  painter.drawEllipse(QRect(x, y, width, height));
}

}  // namespace

QtCanvas::QtCanvas(int width, int height) : font_(QGuiApplication::font()) {
  Resize(width, height);
}

void QtCanvas::Resize(int width, int height) {
  if (width <= 0 || height <= 0) {
    image_ = QImage();
    return;
  }
  image_ = QImage(width, height, QImage::Format_RGB32);
  image_.fill(Qt::white);
}

void QtCanvas::FillRect(int x1, int y1, int x2, int y2) {
  if (image_.isNull() || brushStyle_ == controls::BrushStyle::Clear) return;
  QRect r;
  if (!ClipBox(x1, y1, x2, y2, image_.width(), image_.height(), r)) return;
  QPainter painter(&image_);
  painter.fillRect(r, brushColor_);
}

void QtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (image_.isNull()) return;
  // Nothing to draw for an empty box or one wholly off the image; this also
  // keeps far-off coordinates away from Qt's integer rectangles.
  QRect visible;
  if (!ClipBox(x1, y1, x2, y2, image_.width(), image_.height(), visible)) return;
  const std::int64_t boxWidth = static_cast<std::int64_t>(x2) - x1 - 1;
  const std::int64_t boxHeight = static_cast<std::int64_t>(y2) - y1 - 1;
  if (boxWidth > INT32_MAX || boxHeight > INT32_MAX) return;
  if (boxWidth < 0 || boxHeight < 0 || boxWidth > 4096 || boxHeight > 4096) {
    DrawEllipseWithQt(image_, x1, y1, static_cast<int>(boxWidth), static_cast<int>(boxHeight),
                      brushStyle_ == controls::BrushStyle::Solid, brushColor_);
    return;
  }
  const EllipseShape& shape = ShapeOf(static_cast<int>(boxWidth), static_cast<int>(boxHeight));
  const auto paint = [&](const std::vector<Span>& spans, QRgb color) {
    for (const Span& span : spans) {
      const std::int64_t y = static_cast<std::int64_t>(y1) + span.Y;
      if (y < 0 || y >= image_.height()) continue;
      const std::int64_t from = std::max<std::int64_t>(0, static_cast<std::int64_t>(x1) + span.X0);
      const std::int64_t to =
          std::min<std::int64_t>(image_.width(), static_cast<std::int64_t>(x1) + span.X1);
      if (from >= to) continue;
      QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(y)));
      std::fill(line + from, line + to, color);
    }
  };
  if (brushStyle_ == controls::BrushStyle::Solid) paint(shape.Interior, brushColor_.rgb());
  paint(shape.Outline, qRgb(0, 0, 0));
}

const QtCanvas::EllipseShape& QtCanvas::ShapeOf(int boxWidth, int boxHeight) {
  for (const EllipseShape& shape : shapes_) {
    if (shape.Width == boxWidth && shape.Height == boxHeight) return shape;
  }
  EllipseShape& shape = shapes_[nextShape_];
  nextShape_ = (nextShape_ + 1) % shapes_.size();
  shape.Width = boxWidth;
  shape.Height = boxHeight;
  shape.Outline.clear();
  shape.Interior.clear();
  // Let Qt draw it once on a blank of a colour neither pen nor brush has.
  const QRgb blank = qRgb(1, 2, 3), pen = qRgb(0, 0, 0), brush = qRgb(255, 255, 255);
  QImage probe(boxWidth + 4, boxHeight + 4, QImage::Format_RGB32);
  probe.fill(blank);
  DrawEllipseWithQt(probe, 1, 1, boxWidth, boxHeight, true, QColor(brush));
  const int width = probe.width();
  const int height = probe.height();
  for (int y = 0; y < height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
    int x = 0;
    while (x < width) {
      const QRgb c = line[x];
      int end = x + 1;
      while (end < width && line[end] == c) ++end;
      if (c == pen) shape.Outline.push_back({y - 1, x - 1, end - 1});
      if (c == brush) shape.Interior.push_back({y - 1, x - 1, end - 1});
      x = end;
    }
  }
  return shape;
}

void QtCanvas::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

// Bresenham's line from the pen position to (x, y), the end point left out.
void QtCanvas::LineTo(int x, int y) {
  const QPoint from = penPos_;
  penPos_ = QPoint(x, y);
  if (image_.isNull()) return;

  std::int64_t cx = from.x();
  std::int64_t cy = from.y();
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(x) - cx);
  const std::int64_t dy = -std::llabs(static_cast<std::int64_t>(y) - cy);
  const int sx = cx < x ? 1 : -1;
  const int sy = cy < y ? 1 : -1;
  std::int64_t err = dx + dy;
  const int w = image_.width();
  const int h = image_.height();
  const QRgb black = qRgb(0, 0, 0);
  while (cx != x || cy != y) {
    if (cx >= 0 && cx < w && cy >= 0 && cy < h) {
      reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(cy)))[cx] = black;
    }
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      cx += sx;
    }
    if (e2 <= dx) {
      err += dx;
      cy += sy;
    }
  }
}

void QtCanvas::TextOut(int x, int y, std::string_view text) {
  if (image_.isNull()) return;
  const QString s = ToQString(text);
  const QFontMetrics& metrics = metrics_;
  const int cellWidth = metrics.horizontalAdvance(s);
  const int cellHeight = textHeight_;
  // Text whose cell lies far off the image (more than a cell away, which
  // covers glyphs reaching past their cell) shows nothing.
  const std::int64_t margin = static_cast<std::int64_t>(cellHeight) + cellWidth;
  if (x - margin >= image_.width() || y - margin >= image_.height() || x + 2 * margin < 0 ||
      y + 2 * margin < 0) {
    return;
  }
  QPainter painter(&image_);
  if (brushStyle_ == controls::BrushStyle::Solid) {
    painter.fillRect(QRect(x, y, cellWidth, cellHeight), brushColor_);
  }
  painter.setFont(font_);
  painter.setPen(fontColor_);
  painter.drawText(QPoint(x, y + ascent_), s);
}

int QtCanvas::TextWidth(std::string_view text) {
  return metrics_.horizontalAdvance(ToQString(text));
}

int QtCanvas::TextHeight(std::string_view) { return textHeight_; }

void QtCanvas::SetBrushColor(controls::Rgb color) { brushColor_ = ToQColor(color); }

void QtCanvas::SetBrushStyle(controls::BrushStyle style) { brushStyle_ = style; }

void QtCanvas::SetFontColor(controls::Rgb color) { fontColor_ = ToQColor(color); }

}  // namespace vorla::gui

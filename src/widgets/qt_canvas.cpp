#include "widgets/qt_canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRect>
#include <QString>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

namespace vorla::widgets {

namespace {

QColor ToQColor(Rgb c) { return QColor(c.R, c.G, c.B); }

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
  if (image_.isNull() || brushStyle_ == BrushStyle::Clear) return;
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
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 1));
  if (brushStyle_ == BrushStyle::Solid) {
    painter.setBrush(brushColor_);
  } else {
    painter.setBrush(Qt::NoBrush);
  }
  // With a 1-pixel pen and no antialiasing, Qt covers x1 .. x1 + width + 1:
  // this box leaves the right and bottom edges outside.
  painter.drawEllipse(QRect(x1, y1, static_cast<int>(boxWidth), static_cast<int>(boxHeight)));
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
  const QFontMetrics metrics(font_);
  const int cellWidth = metrics.horizontalAdvance(s);
  const int cellHeight = metrics.height();
  // Text whose cell lies far off the image (more than a cell away, which
  // covers glyphs reaching past their cell) shows nothing.
  const std::int64_t margin = static_cast<std::int64_t>(cellHeight) + cellWidth;
  if (x - margin >= image_.width() || y - margin >= image_.height() ||
      x + 2 * margin < 0 || y + 2 * margin < 0) {
    return;
  }
  QPainter painter(&image_);
  if (brushStyle_ == BrushStyle::Solid) {
    painter.fillRect(QRect(x, y, cellWidth, cellHeight), brushColor_);
  }
  painter.setFont(font_);
  painter.setPen(fontColor_);
  painter.drawText(QPoint(x, y + metrics.ascent()), s);
}

int QtCanvas::TextWidth(std::string_view text) {
  return QFontMetrics(font_).horizontalAdvance(ToQString(text));
}

int QtCanvas::TextHeight(std::string_view) { return QFontMetrics(font_).height(); }

void QtCanvas::SetBrushColor(Rgb color) { brushColor_ = ToQColor(color); }

void QtCanvas::SetBrushStyle(BrushStyle style) { brushStyle_ = style; }

void QtCanvas::SetFontColor(Rgb color) { fontColor_ = ToQColor(color); }

}  // namespace vorla::widgets

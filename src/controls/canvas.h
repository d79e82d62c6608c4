// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing surface of the image control: the operations the disk view
// draws with. A Qt implementation draws into a QImage; a recording one logs
// every call for tests.

#include <cstdint>
#include <string_view>

#include "controls/controls.h"

namespace vorla::controls {

struct Rgb {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class BrushStyle { Solid, Clear };

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Fills x1 <= x < x2, y1 <= y < y2 with the brush colour.
  virtual void FillRect(int x1, int y1, int x2, int y2) = 0;
  // Ellipse in the box x1, y1, x2, y2 (right and bottom edges outside):
  // outline with the black 1-pixel pen, interior with the brush colour.
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // A 1-pixel line from the current point to (x, y), the end point itself
  // not painted; (x, y) becomes the current point.
  virtual void LineTo(int x, int y) = 0;
  // Text with its top-left corner at (x, y) in the font colour; with a solid
  // brush the text's cell is filled with the brush colour first.
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  virtual int TextWidth(std::string_view text) = 0;
  virtual int TextHeight(std::string_view text) = 0;
  virtual void SetBrushColor(Rgb color) = 0;
  virtual void SetBrushStyle(BrushStyle style) = 0;
  virtual void SetFontColor(Rgb color) = 0;
};

// The image control: shows what was drawn on its canvas.
class ImageControl {
 public:
  Canvas* GetCanvas() const { return canvas_; }
  void SetCanvas(Canvas* canvas) { canvas_ = canvas; }
  // Called after a complete drawing, so a view can show the new picture.
  void Changed() const {
    if (OnModelChanged) OnModelChanged();
  }
  Handler OnModelChanged;

 private:
  Canvas* canvas_ = nullptr;
};

}  // namespace vorla::controls

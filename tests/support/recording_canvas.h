// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A canvas that draws nothing and logs every call with its arguments, for
// checking a drawing without a window system. Text metrics come from the
// user of the canvas.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/canvas.h"

namespace vorla::controls {

enum class CanvasOp {
  FillRect,
  Ellipse,
  MoveTo,
  LineTo,
  TextOut,
  TextWidth,
  TextHeight,
  SetBrushColor,
  SetBrushStyle,
  SetFontColor,
};

struct CanvasCall {
  CanvasOp Op = CanvasOp::FillRect;
  // Coordinates: x1, y1, x2, y2 for FillRect and Ellipse; x, y in X1, Y1 for
  // MoveTo, LineTo and TextOut.
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::string Text;                      // TextOut, TextWidth, TextHeight
  Rgb Color;                             // SetBrushColor, SetFontColor
  BrushStyle Style = BrushStyle::Solid;  // SetBrushStyle
  // The canvas state when the call was made.
  Rgb BrushColor;
  BrushStyle Brush = BrushStyle::Solid;
  Rgb FontColor;
};

class RecordingCanvas : public Canvas {
 public:
  using TextMetric = std::function<int(std::string_view)>;

  // By default every character is 7 pixels wide and every text 13 high.
  RecordingCanvas(int width, int height);

  void SetSize(int width, int height);
  void SetTextMetrics(TextMetric width, TextMetric height);

  const std::vector<CanvasCall>& Calls() const { return calls_; }
  // The calls that change pixels: FillRect, Ellipse, MoveTo, LineTo, TextOut.
  std::vector<CanvasCall> DrawingCalls() const;
  void ClearLog() { calls_.clear(); }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void FillRect(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, std::string_view text) override;
  int TextWidth(std::string_view text) override;
  int TextHeight(std::string_view text) override;
  void SetBrushColor(Rgb color) override;
  void SetBrushStyle(BrushStyle style) override;
  void SetFontColor(Rgb color) override;

 private:
  CanvasCall& Log(CanvasOp op);

  int width_;
  int height_;
  TextMetric textWidth_;
  TextMetric textHeight_;
  Rgb brushColor_{255, 255, 255};
  BrushStyle brushStyle_ = BrushStyle::Solid;
  Rgb fontColor_{0, 0, 0};
  std::vector<CanvasCall> calls_;
};

}  // namespace vorla::controls

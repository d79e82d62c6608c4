// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording_canvas.h"

#include <utility>

namespace vorla::controls {

RecordingCanvas::RecordingCanvas(int width, int height)
    : width_(width),
      height_(height),
      textWidth_([](std::string_view s) { return 7 * static_cast<int>(s.size()); }),
      textHeight_([](std::string_view) { return 13; }) {}

void RecordingCanvas::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void RecordingCanvas::SetTextMetrics(TextMetric width, TextMetric height) {
  textWidth_ = std::move(width);
  textHeight_ = std::move(height);
}

std::vector<CanvasCall> RecordingCanvas::DrawingCalls() const {
  std::vector<CanvasCall> out;
  for (const CanvasCall& c : calls_) {
    switch (c.Op) {
      case CanvasOp::FillRect:
      case CanvasOp::Ellipse:
      case CanvasOp::MoveTo:
      case CanvasOp::LineTo:
      case CanvasOp::TextOut:
        out.push_back(c);
        break;
      default:
        break;
    }
  }
  return out;
}

CanvasCall& RecordingCanvas::Log(CanvasOp op) {
  CanvasCall& c = calls_.emplace_back();
  c.Op = op;
  c.BrushColor = brushColor_;
  c.Brush = brushStyle_;
  c.FontColor = fontColor_;
  return c;
}

void RecordingCanvas::FillRect(int x1, int y1, int x2, int y2) {
  CanvasCall& c = Log(CanvasOp::FillRect);
  c.X1 = x1;
  c.Y1 = y1;
  c.X2 = x2;
  c.Y2 = y2;
}

void RecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  CanvasCall& c = Log(CanvasOp::Ellipse);
  c.X1 = x1;
  c.Y1 = y1;
  c.X2 = x2;
  c.Y2 = y2;
}

void RecordingCanvas::MoveTo(int x, int y) {
  CanvasCall& c = Log(CanvasOp::MoveTo);
  c.X1 = x;
  c.Y1 = y;
}

void RecordingCanvas::LineTo(int x, int y) {
  CanvasCall& c = Log(CanvasOp::LineTo);
  c.X1 = x;
  c.Y1 = y;
}

void RecordingCanvas::TextOut(int x, int y, std::string_view text) {
  CanvasCall& c = Log(CanvasOp::TextOut);
  c.X1 = x;
  c.Y1 = y;
  c.Text = text;
}

int RecordingCanvas::TextWidth(std::string_view text) {
  Log(CanvasOp::TextWidth).Text = text;
  return textWidth_(text);
}

int RecordingCanvas::TextHeight(std::string_view text) {
  Log(CanvasOp::TextHeight).Text = text;
  return textHeight_(text);
}

void RecordingCanvas::SetBrushColor(Rgb color) {
  Log(CanvasOp::SetBrushColor).Color = color;
  brushColor_ = color;
}

void RecordingCanvas::SetBrushStyle(BrushStyle style) {
  Log(CanvasOp::SetBrushStyle).Style = style;
  brushStyle_ = style;
}

void RecordingCanvas::SetFontColor(Rgb color) {
  Log(CanvasOp::SetFontColor).Color = color;
  fontColor_ = color;
}

}  // namespace vorla::controls

// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/log_plot.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

#include "drawing/gui_scope.h"
#include "drawing/log_plot_image.h"

namespace vorla::drawing {

namespace {

constexpr double kLeft = 80;
constexpr double kRight = 24;
constexpr double kTitleHeight = 34;
constexpr double kNoteHeight = 18;
constexpr double kPanelGap = 22;
constexpr double kBottom = 52;

QColor ColourOf(obslog::PlotColour c) { return QColor(c.R, c.G, c.B); }

double TopOfPanels(const obslog::Plot& p) {
  return kTitleHeight + kNoteHeight * static_cast<double>(p.Notes.size()) + 10;
}

int HeightOf(const obslog::Plot& p) {
  const double panels = static_cast<double>(p.Panels.size());
  return static_cast<int>(std::lround(TopOfPanels(p) + panels * p.PanelHeight +
                                      std::max(0.0, panels - 1) * kPanelGap + kBottom));
}

void Paint(QPainter& painter, const obslog::Plot& p) {
  const double width = p.Width;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(0, 0, width, HeightOf(p)), Qt::white);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  QFont title = font;
  title.setPixelSize(16);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(kLeft, 6, width - kLeft - kRight, kTitleHeight - 6),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(p.Title));
  painter.setFont(font);
  for (std::size_t i = 0; i < p.Notes.size(); ++i) {
    painter.drawText(QRectF(kLeft, kTitleHeight + kNoteHeight * static_cast<double>(i),
                            width - kLeft - kRight, kNoteHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(p.Notes[i]));
  }

  const double x0 = kLeft, x1 = width - kRight;
  const double xSpan = p.XMax > p.XMin ? p.XMax - p.XMin : 1;
  auto px = [&](double x) { return x0 + (x - p.XMin) / xSpan * (x1 - x0); };
  double top = TopOfPanels(p);
  for (std::size_t k = 0; k < p.Panels.size(); ++k) {
    const obslog::PlotPanel& panel = p.Panels[k];
    const double y0 = top, y1 = top + p.PanelHeight;
    const double ySpan = panel.YMax > panel.YMin ? panel.YMax - panel.YMin : 1;
    auto py = [&](double y) { return y1 - (y - panel.YMin) / ySpan * (y1 - y0); };
    const QRectF frame(x0, y0, x1 - x0, y1 - y0);

    // Grid lines and tick labels.
    painter.setPen(QPen(QColor(225, 225, 225), 1));
    for (const obslog::PlotTick& t : panel.YTicks)
      painter.drawLine(QPointF(x0, py(t.Value)), QPointF(x1, py(t.Value)));
    for (const obslog::PlotTick& t : p.XTicks)
      painter.drawLine(QPointF(px(t.Value), y0), QPointF(px(t.Value), y1));
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    for (const double v : panel.YLines) painter.drawLine(QPointF(x0, py(v)), QPointF(x1, py(v)));
    painter.setPen(Qt::black);
    for (const obslog::PlotTick& t : panel.YTicks) {
      painter.drawText(QRectF(0, py(t.Value) - 9, x0 - 8, 18), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromStdString(t.Label));
    }
    if (k + 1 == p.Panels.size()) {
      for (const obslog::PlotTick& t : p.XTicks) {
        painter.drawText(QRectF(px(t.Value) - 50, y1 + 4, 100, 18), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(t.Label));
      }
      painter.drawText(QRectF(x0, y1 + 24, x1 - x0, 20), Qt::AlignHCenter | Qt::AlignTop,
                       QString::fromStdString(p.XLabel));
    }
    painter.save();
    painter.translate(16, (y0 + y1) / 2);
    painter.rotate(-90);
    painter.drawText(QRectF(-p.PanelHeight / 2.0, -10, p.PanelHeight, 20), Qt::AlignCenter,
                     QString::fromStdString(panel.YLabel));
    painter.restore();

    // The series, clipped to the frame.
    painter.save();
    painter.setClipRect(frame);
    for (const obslog::PlotSeries& s : panel.Series) {
      const QColor colour = ColourOf(s.Colour);
      QPolygonF points;
      points.reserve(static_cast<qsizetype>(s.X.size()));
      for (std::size_t i = 0; i < s.X.size() && i < s.Y.size(); ++i) {
        points.append(QPointF(px(s.X[i]), py(s.Y[i])));
      }
      if (s.Kind == obslog::PlotSeries::Style::Line) {
        painter.setPen(QPen(colour, s.Size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(points);
      } else {
        painter.setPen(QPen(colour, s.Size, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoints(points);
      }
    }
    painter.restore();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);

    // The legend: the labelled series, top right inside the frame.
    double ly = y0 + 8;
    for (const obslog::PlotSeries& s : panel.Series) {
      if (s.Label.empty()) continue;
      const QString label = QString::fromStdString(s.Label);
      const double lx = x1 - 190;
      painter.fillRect(QRectF(lx - 4, ly - 2, 190, 18), QColor(255, 255, 255, 220));
      const QColor colour = ColourOf(s.Colour);
      if (s.Kind == obslog::PlotSeries::Style::Line) {
        painter.setPen(QPen(colour, std::max(2.0, s.Size)));
        painter.drawLine(QPointF(lx, ly + 7), QPointF(lx + 22, ly + 7));
      } else {
        painter.setPen(QPen(colour, std::max(6.0, s.Size), Qt::SolidLine, Qt::RoundCap));
        painter.drawPoint(QPointF(lx + 11, ly + 7));
      }
      painter.setPen(Qt::black);
      painter.drawText(QRectF(lx + 30, ly - 2, 160, 18), Qt::AlignLeft | Qt::AlignVCenter, label);
      ly += 18;
    }
    top = y1 + kPanelGap;
  }
}

}  // namespace

QImage LogPlotImage(const obslog::Plot& plot) {
  QImage image(plot.Width, HeightOf(plot), QImage::Format_RGB32);
  QPainter painter(&image);
  Paint(painter, plot);
  painter.end();
  return image;
}

bool WriteLogPlot(const obslog::Plot& plot, const std::string& path, std::string& error) {
  GuiScope gui;
  const bool svg = path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) {
    error = "cannot write " + path + ": " + file.errorString().toStdString();
    return false;
  }
  const int height = HeightOf(plot);
  bool painted = false;
  if (svg) {
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setTitle(QString::fromStdString(plot.Title));
    generator.setSize(QSize(plot.Width, height));
    generator.setViewBox(QRectF(0, 0, plot.Width, height));
    QPainter painter;
    if (painter.begin(&generator)) {
      Paint(painter, plot);
      painted = painter.end();
    }
  } else {
    QImage image(plot.Width, height, QImage::Format_RGB32);
    QPainter painter;
    if (painter.begin(&image)) {
      Paint(painter, plot);
      painted = painter.end() && image.save(&file, "PNG");
    }
  }
  if (!painted) {
    file.cancelWriting();
    error = "cannot draw " + path;
    return false;
  }
  if (!file.commit()) {
    error = "cannot write " + path + ": " + file.errorString().toStdString();
    return false;
  }
  return true;
}

}  // namespace vorla::drawing

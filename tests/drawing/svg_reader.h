// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads back what a sheet's SVG draws, in millimetres on the page: circles,
// polylines and paths (straight segments and curves by their points),
// texts, each with the transforms of its groups applied. Enough of SVG for
// the files Qt's SVG generator and poppler's pdftocairo write.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTransform>
#include <QXmlStreamReader>

#include <string>
#include <vector>

namespace vorla::test {

struct SvgShape {
  enum Kind { Circle, Polyline, Path } Type = Polyline;
  std::vector<QPointF> Points;  // mm; a circle: its centre
  double RadiusMm = 0;          // circles
  double StrokeMm = 0;          // line width
  bool Curved = false;          // a path with curves
};

struct SvgText {
  QPointF At;  // mm, the baseline's start
  double SizeMm = 0;
  bool Mirrored = false;  // drawn under a left-right mirror
  std::string Text;
};

struct SvgPage {
  double WidthMm = 0, HeightMm = 0;
  std::vector<SvgShape> Shapes;
  std::vector<SvgText> Texts;
  bool Ok = false;
};

// "210mm", "595pt", "29700" (user units, counted as mm here only when the
// root gives no unit).
inline double LengthMm(const QString& text) {
  if (text.endsWith(QLatin1String("mm"))) return text.chopped(2).toDouble();
  if (text.endsWith(QLatin1String("pt"))) return text.chopped(2).toDouble() * 25.4 / 72.0;
  if (text.endsWith(QLatin1String("in"))) return text.chopped(2).toDouble() * 25.4;
  return text.toDouble();
}

inline QTransform ParseTransform(const QString& text) {
  static const QRegularExpression matrix(QStringLiteral(R"(matrix\(([^)]*)\))"));
  const QRegularExpressionMatch m = matrix.match(text);
  if (!m.hasMatch()) return QTransform();
  const QStringList v =
      m.captured(1).split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
  if (v.size() != 6) return QTransform();
  return QTransform(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(),
                    v[4].toDouble(), v[5].toDouble());
}

// A style attribute's or a presentation attribute's value.
inline QString StyleValue(const QXmlStreamAttributes& a, const char* name) {
  const QString direct = a.value(QLatin1String(name)).toString();
  if (!direct.isEmpty()) return direct;
  const QString style = a.value(QLatin1String("style")).toString();
  for (const QString& item : style.split(QLatin1Char(';'))) {
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    if (colon > 0 && item.left(colon).trimmed() == QLatin1String(name)) {
      return item.mid(colon + 1).trimmed();
    }
  }
  return {};
}

inline SvgPage ReadSvg(const std::string& path) {
  SvgPage page;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return page;
  QXmlStreamReader xml(&file);
  // Transform from the current element's units to mm, and stroke widths
  // inherited from groups.
  std::vector<QTransform> transforms;
  std::vector<double> strokes;
  std::vector<bool> inDefs;
  double unitMm = 1;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isEndElement()) {
      const QStringView n = xml.name();
      if (n == QLatin1String("g") || n == QLatin1String("svg") || n == QLatin1String("defs") ||
          n == QLatin1String("symbol")) {
        transforms.pop_back();
        strokes.pop_back();
        inDefs.pop_back();
      }
      continue;
    }
    if (!xml.isStartElement()) continue;
    const QStringView name = xml.name();
    const QXmlStreamAttributes a = xml.attributes();
    const QTransform own = ParseTransform(a.value(QLatin1String("transform")).toString());
    const QTransform parent = transforms.empty() ? QTransform() : transforms.back();
    const double parentStroke = strokes.empty() ? 1.0 : strokes.back();
    const QString strokeText = StyleValue(a, "stroke-width");
    const double stroke = strokeText.isEmpty() ? parentStroke : strokeText.toDouble();
    if (name == QLatin1String("svg")) {
      page.WidthMm = LengthMm(a.value(QLatin1String("width")).toString());
      page.HeightMm = LengthMm(a.value(QLatin1String("height")).toString());
      const QStringList box =
          a.value(QLatin1String("viewBox"))
              .toString()
              .split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
      if (box.size() == 4) unitMm = page.WidthMm / box[2].toDouble();
      transforms.push_back(QTransform::fromScale(unitMm, unitMm));
      strokes.push_back(stroke);
      inDefs.push_back(false);
      page.Ok = true;
      continue;
    }
    if (name == QLatin1String("g") || name == QLatin1String("defs") ||
        name == QLatin1String("symbol")) {
      transforms.push_back(own * parent);
      strokes.push_back(stroke);
      inDefs.push_back(name != QLatin1String("g") || (!inDefs.empty() && inDefs.back()));
      continue;
    }
    if (!inDefs.empty() && inDefs.back()) continue;
    const QTransform t = own * parent;
    // Stroke widths scale with the transform's x scale.
    const double scale = std::hypot(t.m11(), t.m12());
    if (name == QLatin1String("circle") || name == QLatin1String("ellipse")) {
      SvgShape s;
      s.Type = SvgShape::Circle;
      const QPointF c(a.value(QLatin1String("cx")).toDouble(),
                      a.value(QLatin1String("cy")).toDouble());
      const double r = name == QLatin1String("circle") ? a.value(QLatin1String("r")).toDouble()
                                                       : a.value(QLatin1String("rx")).toDouble();
      s.Points.push_back(t.map(c));
      s.RadiusMm = r * scale;
      s.StrokeMm = stroke * scale;
      page.Shapes.push_back(s);
    } else if (name == QLatin1String("polyline") || name == QLatin1String("polygon")) {
      SvgShape s;
      s.Type = SvgShape::Polyline;
      const QStringList v =
          a.value(QLatin1String("points"))
              .toString()
              .split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
      for (qsizetype i = 0; i + 1 < v.size(); i += 2) {
        s.Points.push_back(t.map(QPointF(v[i].toDouble(), v[i + 1].toDouble())));
      }
      s.StrokeMm = stroke * scale;
      page.Shapes.push_back(s);
    } else if (name == QLatin1String("path")) {
      SvgShape s;
      s.Type = SvgShape::Path;
      const QString d = a.value(QLatin1String("d")).toString();
      s.Curved = d.contains(QLatin1Char('C'));
      // Absolute commands only (M, L, C, Z), as both writers use them.
      static const QRegularExpression number(
          QStringLiteral(R"([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)"));
      std::vector<double> values;
      for (auto it = number.globalMatch(d); it.hasNext();) {
        values.push_back(it.next().captured(0).toDouble());
      }
      for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        s.Points.push_back(t.map(QPointF(values[i], values[i + 1])));
      }
      s.StrokeMm = stroke * scale;
      page.Shapes.push_back(s);
    } else if (name == QLatin1String("text")) {
      SvgText text;
      text.At = t.map(
          QPointF(a.value(QLatin1String("x")).toDouble(), a.value(QLatin1String("y")).toDouble()));
      text.SizeMm = a.value(QLatin1String("font-size")).toDouble() * scale;
      text.Mirrored = t.m11() < 0;
      text.Text = xml.readElementText().toStdString();
      page.Texts.push_back(text);
    }
  }
  if (xml.hasError()) page.Ok = false;
  return page;
}

}  // namespace vorla::test

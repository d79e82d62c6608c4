// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The log's pictures as a description to paint: panels sharing a time axis,
// each with its value axis, ticks and series of points or lines. Built here
// from the series; painted by src/drawing (Qt) into SVG or PNG.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "obslog/database.h"
#include "obslog/series.h"

namespace vorla::obslog {

struct PlotColour {
  std::uint8_t R = 0, G = 0, B = 0;
};

struct PlotSeries {
  enum class Style : std::uint8_t { Points, Line };
  Style Kind = Style::Points;
  std::vector<double> X, Y;
  PlotColour Colour;
  double Size = 3;    // point diameter or line width, pixels
  std::string Label;  // in the legend; none when empty
};

struct PlotTick {
  double Value = 0;
  std::string Label;
};

struct PlotPanel {
  std::string YLabel;
  double YMin = 0, YMax = 1;
  std::vector<PlotTick> YTicks;
  std::vector<double> YLines;  // values drawn across the panel (the equator)
  std::vector<PlotSeries> Series;
};

struct Plot {
  std::string Title;
  std::string XLabel;
  double XMin = 0, XMax = 1;  // days since 2000-01-01 0h UT (series.h)
  std::vector<PlotTick> XTicks;
  std::vector<PlotPanel> Panels;   // top to bottom
  std::vector<std::string> Notes;  // lines of text under the title
  std::int32_t Width = 960;
  std::int32_t PanelHeight = 380;
};

// About `count` ticks at 1, 2 or 5 times a power of ten between lo and hi.
std::vector<PlotTick> NiceTicks(double lo, double hi, std::int32_t count);

// Ticks of a time axis (days since 2000-01-01): whole years, months or days
// as the span needs, labelled YYYY, YYYY-MM or MM-DD.
std::vector<PlotTick> DateTicks(double lo, double hi);

// The relative number of each observing day (points) and its 27-day mean
// (line).
Plot WolfPlot(const std::vector<DailyWolf>& series);

// The latitude of every group against time: the butterfly diagram.
Plot ButterflyPlot(const std::vector<GroupPosition>& positions);

// A group followed over days: Carrington longitude and latitude against
// time, with the measured rotation rate and Newton & Nunn's (1951) for its
// latitude in the notes. `name` names the group in the title.
Plot TrackPlot(const Track& track, const std::string& name);

}  // namespace vorla::obslog

// SPDX-License-Identifier: GPL-3.0-or-later
// The log's plots as descriptions: the 27-day mean is not drawn across a
// gap in the observations, and every marker is big enough to see and lies
// inside the frame.

#include <gtest/gtest.h>

#include <vector>

#include "obslog/plot.h"
#include "obslog/series.h"

namespace log_plot {
namespace {

using vorla::obslog::DailyWolf;
using vorla::obslog::PlotPanel;
using vorla::obslog::PlotSeries;

// Markers smaller than this many pixels are lost on the plot.
constexpr double kLeastMarkerPx = 4;

std::vector<const PlotSeries*> Lines(const PlotPanel& panel) {
  std::vector<const PlotSeries*> out;
  for (const PlotSeries& s : panel.Series) {
    if (s.Kind == PlotSeries::Style::Line) out.push_back(&s);
  }
  return out;
}

// Observations in 2005 and in 2010 (days since 2000-01-01): two stretches of
// the mean, each within one year, and the first alone in the legend; within
// a stretch days 20 apart stay joined.
TEST(LogPlot, MeanBreaksWhereObservationsAreMoreThan27DaysApart) {
  std::vector<DailyWolf> days;
  for (const double d : {1836.0, 1840.0, 1860.0, 3991.0, 3992.0, 4012.0}) {
    days.push_back(DailyWolf{d, 40, 38.0});
  }
  const vorla::obslog::Plot plot = vorla::obslog::WolfPlot(days);
  ASSERT_EQ(plot.Panels.size(), 1u);
  const std::vector<const PlotSeries*> lines = Lines(plot.Panels[0]);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->X, (std::vector<double>{1836, 1840, 1860}));
  EXPECT_EQ(lines[1]->X, (std::vector<double>{3991, 3992, 4012}));
  EXPECT_EQ(lines[0]->Label, "27-day mean");
  EXPECT_TRUE(lines[1]->Label.empty());
  EXPECT_EQ(lines[0]->Colour.R, lines[1]->Colour.R);
}

// Points at the first and last day and at R = 0 (and at the butterfly's
// highest latitude) lie strictly inside the axes' ranges, and are drawn at
// least kLeastMarkerPx wide.
TEST(LogPlot, MarkersInsideTheFrameAndLargeEnough) {
  const std::vector<DailyWolf> days = {{100, 0, std::nullopt}, {2300, 120, std::nullopt}};
  const vorla::obslog::Plot wolf = vorla::obslog::WolfPlot(days);
  std::vector<vorla::obslog::GroupPosition> groups(2);
  groups[0].Date = "2005-01-11", groups[0].Time = "10:00:00", groups[0].Latitude = 40;
  groups[1].Date = "2010-12-06", groups[1].Time = "10:00:00", groups[1].Latitude = -12;
  const vorla::obslog::Plot butterfly = vorla::obslog::ButterflyPlot(groups);
  for (const vorla::obslog::Plot* plot : {&wolf, &butterfly}) {
    // Half a marker in axis units, from the plot's size in pixels.
    const double xHalf = kLeastMarkerPx / 2 / plot->Width * (plot->XMax - plot->XMin);
    for (const PlotPanel& panel : plot->Panels) {
      const double yHalf = kLeastMarkerPx / 2 / plot->PanelHeight * (panel.YMax - panel.YMin);
      for (const PlotSeries& s : panel.Series) {
        if (s.Kind != PlotSeries::Style::Points) continue;
        EXPECT_GE(s.Size, kLeastMarkerPx);
        for (std::size_t i = 0; i < s.X.size(); ++i) {
          EXPECT_GT(s.X[i] - xHalf, plot->XMin);
          EXPECT_LT(s.X[i] + xHalf, plot->XMax);
          EXPECT_GT(s.Y[i] - yHalf, panel.YMin);
          EXPECT_LT(s.Y[i] + yHalf, panel.YMax);
        }
      }
    }
  }
}

}  // namespace
}  // namespace log_plot

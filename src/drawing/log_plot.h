// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The observation log's pictures (src/obslog/plot.h) painted with Qt into
// SVG or PNG files. No Qt types here.

#include <string>

#include "obslog/plot.h"

namespace vorla::drawing {

// Writes the plot as SVG (a path ending in .svg) or PNG (any other), at
// the plot's width and its panels' heights in pixels. The file appears
// complete or not at all (written under a temporary name and renamed).
// Needs no display. False with a one-line reason.
bool WriteLogPlot(const obslog::Plot& plot, const std::string& path, std::string& error);

}  // namespace vorla::drawing

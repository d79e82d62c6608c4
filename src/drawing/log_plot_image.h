// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The observation log's pictures painted into an image, for the Log
// window: the same painting as the files of log_plot.h.

#include <QImage>

#include "obslog/plot.h"

namespace vorla::drawing {

// The plot at its width and its panels' heights, device pixel ratio 1.
QImage LogPlotImage(const obslog::Plot& plot);

}  // namespace vorla::drawing

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CSV columns of an instant's solar parameters and of a spot's result,
// as params, spot and batch write them.

#include <string>

#include "calc/calculator.h"

namespace vorla::tables {

using calc::InstantResult;
using calc::SpotResult;

// The columns source,b0,l0,p,diam_min,diam_sec,rotation and the five label
// texts b0_text..cr_text of an instant.
void AppendParameters(std::string& row, const InstantResult& r);
// The columns latitude,longitude (empty off the disk),lat_text,long_text.
void AppendSpotColumns(std::string& row, const SpotResult& spot);

}  // namespace vorla::tables

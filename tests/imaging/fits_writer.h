// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing small FITS files with cfitsio for the tests: an image of any pixel
// type with header cards, a cube, a file with only a table.

#include <fitsio.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorla::imaging::test {

struct FitsCard {
  std::string Key;
  std::string Value;  // a number as text, or a string written quoted
  bool IsString = false;
};

// Writes `values` (row by row, the first FITS row first) as an image of
// `bitpix` (8, 16, 32, 64, -32, -64) with `axes` (2 or more), raw values
// without scaling, and the cards. A name ending in ".gz" is compressed by
// cfitsio; "name[compress]" writes a tile-compressed image. True when
// written.
inline bool WriteFits(const std::string& path, int bitpix, std::vector<long> axes,
                      const std::vector<double>& values, const std::vector<FitsCard>& cards) {
  fitsfile* f = nullptr;
  int status = 0;
  const std::string name = "!" + path;
  if (fits_create_file(&f, name.c_str(), &status) != 0) return false;
  fits_create_img(f, bitpix, static_cast<int>(axes.size()), axes.data(), &status);
  for (const FitsCard& c : cards) {
    if (c.IsString) {
      fits_update_key(f, TSTRING, c.Key.c_str(), const_cast<char*>(c.Value.c_str()), nullptr,
                      &status);
    } else if (c.Value.find_first_of(".eE") == std::string::npos) {
      LONGLONG v = std::stoll(c.Value);
      fits_update_key(f, TLONGLONG, c.Key.c_str(), &v, nullptr, &status);
    } else {
      double v = std::stod(c.Value);
      fits_update_key(f, TDOUBLE, c.Key.c_str(), &v, nullptr, &status);
    }
  }
  // Raw values, without the BSCALE and BZERO just written.
  fits_set_bscale(f, 1.0, 0.0, &status);
  // In the file's own type: compressed images take no conversion.
  const auto write = [&](auto sample, int type) {
    std::vector<decltype(sample)> data;
    for (const double v : values) data.push_back(static_cast<decltype(sample)>(v));
    if (!data.empty()) {
      fits_write_img(f, type, 1, static_cast<LONGLONG>(data.size()), data.data(), &status);
    }
  };
  switch (bitpix) {
    case 8:
      write(static_cast<unsigned char>(0), TBYTE);
      break;
    case 16:
      write(static_cast<short>(0), TSHORT);
      break;
    case 32:
      write(0, TINT);
      break;
    case 64:
      write(static_cast<LONGLONG>(0), TLONGLONG);
      break;
    case -32:
      write(0.0f, TFLOAT);
      break;
    default:
      write(0.0, TDOUBLE);
      break;
  }
  fits_close_file(f, &status);
  return status == 0;
}

// A FITS file whose only data is a binary table (an empty primary array).
inline bool WriteFitsTableOnly(const std::string& path) {
  fitsfile* f = nullptr;
  int status = 0;
  const std::string name = "!" + path;
  if (fits_create_file(&f, name.c_str(), &status) != 0) return false;
  fits_create_img(f, 8, 0, nullptr, &status);
  char ttype[] = "X";
  char tform[] = "1E";
  char* types[] = {ttype};
  char* forms[] = {tform};
  fits_create_tbl(f, BINARY_TBL, 0, 1, types, forms, nullptr, "DATA", &status);
  float x = 1.0f;
  fits_write_col(f, TFLOAT, 1, 1, 1, 1, &x, &status);
  fits_close_file(f, &status);
  return status == 0;
}

}  // namespace vorla::imaging::test

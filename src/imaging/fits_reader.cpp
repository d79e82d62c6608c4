// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/fits_reader.h"

#include <fitsio.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/constants.h"

namespace vorla::imaging {

namespace {

// Closes the file on every way out.
struct FitsFile {
  fitsfile* File = nullptr;
  ~FitsFile() {
    if (File != nullptr) {
      int status = 0;
      fits_close_file(File, &status);
    }
  }
};

std::string CfitsioText(int status) {
  char text[FLEN_STATUS] = {};
  fits_get_errstatus(status, text);
  fits_clear_errmsg();
  return text;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// A card's value as text: a quoted string without quotes ('' is one quote)
// and trailing blanks; anything else as written.
std::string CardValue(const char* raw) {
  const std::string_view v = raw;
  std::string_view t = v;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (t.empty() || t.front() != '\'') return Trim(v);
  std::string out;
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i] == '\'') {
      if (i + 1 < t.size() && t[i + 1] == '\'') {
        out.push_back('\'');
        ++i;
        continue;
      }
      break;
    }
    out.push_back(t[i]);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The bounds of a gzip-compressed FITS file, which cfitsio decompresses
// whole into memory before reading a card: what it holds after its last
// HDU, and the data one HDU may declare (the largest image this program
// reads, in doubles, with room for a tile-compressed table's heap).
constexpr std::uint64_t kGzTrailingBytes = 1 << 20;
constexpr std::uint64_t kGzHduDataBytes = static_cast<std::uint64_t>(kMaxPixels) * 8 + (1 << 30);
constexpr std::size_t kFitsBlock = 2880;
constexpr std::size_t kGzMaxHeaderBlocks = 10000;  // 360,000 cards

// A card's whole-number value ("NAXIS1  =                 4096"), or -1.
std::int64_t CardInteger(std::string_view card) {
  if (card.size() < 10 || card.substr(8, 2) != "= ") return -1;
  std::string_view v = card.substr(10);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  const std::size_t end = v.find_first_of(" /");
  v = v.substr(0, end);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  std::int64_t value = -1;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return -1;
  return value;
}

// The HDUs of a FITS byte stream, walked block by block: each header's
// cards give the size of its data (|BITPIX|/8 x GCOUNT x (PCOUNT + product
// of NAXISn), FITS Standard 4.0 section 4.4.1), which is passed over.
class HduWalk {
 public:
  // Takes the next bytes; false with the reason when the stream goes
  // past what its headers declare or declares more than the bounds.
  bool Take(const unsigned char* data, std::size_t size, std::string& reason) {
    while (size > 0) {
      if (skip_ > 0) {
        const std::uint64_t n = std::min<std::uint64_t>(skip_, size);
        skip_ -= n;
        data += n;
        size -= static_cast<std::size_t>(n);
        continue;
      }
      if (ended_) {
        trailing_ += size;
        if (trailing_ > kGzTrailingBytes) {
          reason = "its decompressed data go on for more than 1 MiB past its last HDU";
          return false;
        }
        return true;
      }
      const std::size_t n = std::min(kFitsBlock - filled_, size);
      std::memcpy(block_ + filled_, data, n);
      filled_ += n;
      data += n;
      size -= n;
      if (filled_ == kFitsBlock && !Block(reason)) return false;
    }
    return true;
  }

 private:
  // One whole header block.
  bool Block(std::string& reason) {
    filled_ = 0;
    const std::string_view text(reinterpret_cast<const char*>(block_), kFitsBlock);
    if (headerBlocks_ == 0) {
      const bool first = hdus_ == 0;
      if (!text.starts_with(first ? "SIMPLE  =" : "XTENSION=")) {
        if (first) {
          reason = "not a FITS file once decompressed (no SIMPLE card)";
          return false;
        }
        ended_ = true;  // what follows the last HDU
        trailing_ = kFitsBlock;
        return true;
      }
      bitpix_ = 0, gcount_ = 1, pcount_ = 0, axes_ = 0, product_ = 1;
    }
    if (++headerBlocks_ > kGzMaxHeaderBlocks) {
      reason = "a FITS header of more than " + std::to_string(kGzMaxHeaderBlocks) + " blocks";
      return false;
    }
    for (std::size_t c = 0; c < kFitsBlock; c += 80) {
      const std::string_view card = text.substr(c, 80);
      const std::string_view key = card.substr(0, 8);
      if (key == "END     ") return HeaderEnd(reason);
      const std::int64_t v = CardInteger(card);
      if (key == "BITPIX  ") {
        bitpix_ = v;
      } else if (key == "GCOUNT  ") {
        gcount_ = v;
      } else if (key == "PCOUNT  ") {
        pcount_ = v;
      } else if (key == "NAXIS   ") {
        axes_ = v;
      } else if (key.starts_with("NAXIS")) {
        if (v < 0) return Bad(reason);
        if (v != 0 && product_ > kGzHduDataBytes / static_cast<std::uint64_t>(v)) {
          product_ = kGzHduDataBytes + 1;
        } else {
          product_ *= static_cast<std::uint64_t>(v);
        }
      }
    }
    return true;
  }

  bool Bad(std::string& reason) {
    reason = "a FITS header with a negative or unreadable size";
    return false;
  }

  bool HeaderEnd(std::string& reason) {
    headerBlocks_ = 0;
    ++hdus_;
    if (bitpix_ == 0 || gcount_ < 0 || pcount_ < 0 || axes_ < 0) return Bad(reason);
    if (axes_ == 0) return true;
    const std::uint64_t bytes = static_cast<std::uint64_t>(bitpix_ < 0 ? -bitpix_ : bitpix_) / 8;
    const std::uint64_t elements = product_ + static_cast<std::uint64_t>(pcount_);
    if (elements > kGzHduDataBytes || static_cast<std::uint64_t>(gcount_) > kGzHduDataBytes ||
        bytes * elements * static_cast<std::uint64_t>(gcount_) > kGzHduDataBytes) {
      reason = "an HDU declaring more data than this program reads";
      return false;
    }
    const std::uint64_t data = bytes * elements * static_cast<std::uint64_t>(gcount_);
    skip_ = (data + kFitsBlock - 1) / kFitsBlock * kFitsBlock;
    return true;
  }

  unsigned char block_[kFitsBlock] = {};
  std::size_t filled_ = 0;
  std::uint64_t skip_ = 0, trailing_ = 0, product_ = 1;
  std::int64_t bitpix_ = 0, gcount_ = 1, pcount_ = 0, axes_ = 0;
  std::size_t headerBlocks_ = 0, hdus_ = 0;
  bool ended_ = false;
};

// A gzip-compressed file decompressed as a stream into a fixed buffer and
// walked HDU by HDU, before cfitsio decompresses it whole: false with the
// reason when it holds more than its headers declare (a small file of a
// few megabytes that would take gigabytes).
bool GzipWithinBounds(const std::string& path, std::string& reason) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) return true;  // cfitsio reports it
  gzbuffer(in, 1 << 16);
  HduWalk walk;
  std::vector<unsigned char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const int n = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n <= 0) break;  // the end, or damage cfitsio reports
    if (!walk.Take(buffer.data(), static_cast<std::size_t>(n), reason)) {
      ok = false;
      break;
    }
  }
  gzclose(in);
  return ok;
}

// Whether the file starts with gzip's magic bytes.
bool IsGzip(const std::string& path) {
  unsigned char magic[2] = {};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const bool gz = std::fread(magic, 1, 2, f) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
  std::fclose(f);
  return gz;
}

}  // namespace

bool ReadFits(const std::string& path, ImageBuffer& image, FitsHeader& header, std::string& reason,
              std::vector<unsigned char>* rgb) {
  FitsFile file;
  int status = 0;
  if (IsGzip(path) && !GzipWithinBounds(path, reason)) return false;
  // The disk-file opener takes the name as it stands (no cfitsio filename
  // syntax with brackets) and still reads gzip-compressed files.
  if (fits_open_diskfile(&file.File, path.c_str(), READONLY, &status) != 0) {
    file.File = nullptr;
    reason = "cannot read as FITS (" + CfitsioText(status) + ")";
    return false;
  }
  int hduCount = 0;
  fits_get_num_hdus(file.File, &hduCount, &status);
  long axes[9] = {};
  int axisCount = 0, bitpix = 0;
  int planes = 1;
  bool found = false;
  for (int hdu = 1; hdu <= hduCount && status == 0; ++hdu) {
    int type = 0;
    if (fits_movabs_hdu(file.File, hdu, &type, &status) != 0) break;
    if (type != IMAGE_HDU) continue;
    if (fits_get_img_param(file.File, 9, &bitpix, &axisCount, axes, &status) != 0) break;
    if (axisCount == 0) continue;
    // Degenerate axes of length 1 beyond the second do not make a cube.
    int real = axisCount;
    while (real > 2 && axes[real - 1] == 1) --real;
    // A camera's colour picture: three planes R, G, B (a fourth, alpha).
    if (real == 3 && (axes[2] == 3 || axes[2] == 4)) {
      planes = static_cast<int>(axes[2]);
      real = 2;
    }
    if (real > 2) {
      reason = "a " + std::to_string(real) + "-D image cube, not a 2-D image";
      return false;
    }
    if (real == 1) {
      reason = "a 1-D array, not a 2-D image";
      return false;
    }
    found = true;
    break;
  }
  if (status != 0) {
    reason = "cannot read as FITS (" + CfitsioText(status) + ")";
    return false;
  }
  if (!found) {
    reason = "no image HDU in the FITS file";
    return false;
  }
  const long w = axes[0], h = axes[1];
  if (w <= 1 && h <= 1) {
    reason = "a 1-pixel image";
    return false;
  }
  if (w < 2 || h < 2) {
    reason =
        "an image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too small";
    return false;
  }
  if (static_cast<std::int64_t>(w) * h > kMaxPixels) {
    reason = "an image of " + std::to_string(w) + " x " + std::to_string(h) +
             " pixels is larger than this program reads";
    return false;
  }

  // Header cards of this HDU.
  header.Cards.clear();
  int keyCount = 0, more = 0;
  fits_get_hdrspace(file.File, &keyCount, &more, &status);
  for (int i = 1; i <= keyCount && status == 0; ++i) {
    char name[FLEN_KEYWORD] = {}, value[FLEN_VALUE] = {}, comment[FLEN_COMMENT] = {};
    if (fits_read_keyn(file.File, i, name, value, comment, &status) != 0) break;
    if (name[0] == 0 || std::strcmp(name, "COMMENT") == 0 || std::strcmp(name, "HISTORY") == 0) {
      continue;
    }
    header.Cards.emplace_back(name, CardValue(value));
  }
  if (status != 0) {
    reason = "cannot read the FITS header (" + CfitsioText(status) + ")";
    return false;
  }

  // Every pixel is written below (or the image dropped).
  if (!image.ResizeForOverwrite(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h))) {
    reason = "not enough memory for the image";
    return false;
  }
  image.SourceBits = bitpix;
  // BSCALE and BZERO applied here, read with from_chars: cfitsio reads them
  // with the C library's strtod, which under a locale with a decimal comma
  // takes "0.5" for 0. cfitsio still turns the BLANK value into NaN.
  const double scale = header.Number("BSCALE").value_or(1.0);
  const double zero = header.Number("BZERO").value_or(0.0);
  fits_set_bscale(file.File, 1.0, 0.0, &status);
  std::vector<double> raw(static_cast<std::size_t>(w));
  double nullValue = std::numeric_limits<double>::quiet_NaN();
  // A colour picture: its luminance for the analysis (Rec. 709 luma of the
  // values as stored) and, when asked for, its colour for the screen: bytes
  // as they stand, other values kept until the brightest is known.
  const bool wantColour = planes > 1 && rgb != nullptr;
  const bool bytes = bitpix == BYTE_IMG;
  std::vector<float> colour;
  if (wantColour) {
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
    rgb->assign(n, 0);
    if (!bytes) colour.resize(n);
  }
  constexpr float kLuma[3] = {kLumaR, kLumaG, kLumaB};
  for (long row = 1; row <= h && status == 0; ++row) {
    // The first FITS row is the bottom row as shown.
    const auto shownRow = static_cast<std::int32_t>(h - row);
    float* out = image.Row(shownRow);
    const std::size_t rowStart = static_cast<std::size_t>(shownRow) * static_cast<std::size_t>(w);
    for (int plane = 0; plane < std::min(planes, 3) && status == 0; ++plane) {
      // One coordinate per axis, degenerate ones included.
      long first[9] = {1, row, plane + 1, 1, 1, 1, 1, 1, 1};
      int anyNull = 0;
      if (fits_read_pix(file.File, TDOUBLE, first, w, &nullValue, raw.data(), &anyNull, &status) !=
          0) {
        break;
      }
      for (long x = 0; x < w; ++x) {
        const double v = zero + scale * raw[static_cast<std::size_t>(x)];
        const float f = std::isfinite(v) ? static_cast<float>(v) : kNoData;
        if (planes == 1) {
          out[x] = f;
          continue;
        }
        out[x] = plane == 0 ? kLuma[0] * f : out[x] + kLuma[plane] * f;
        if (!wantColour) continue;
        const std::size_t at =
            (rowStart + static_cast<std::size_t>(x)) * 3 + static_cast<std::size_t>(plane);
        if (bytes) {
          (*rgb)[at] =
              static_cast<unsigned char>(std::clamp(std::isfinite(f) ? f : 0.0f, 0.0f, 255.0f));
        } else {
          colour[at] = f;
        }
      }
    }
  }
  if (status == 0 && wantColour && !bytes) {
    float top = 0;
    for (const float v : colour) top = std::isfinite(v) ? std::max(top, v) : top;
    const float factor = top > 0 ? 255.0f / top : 1.0f;
    for (std::size_t i = 0; i < colour.size(); ++i) {
      const float v = std::isfinite(colour[i]) ? colour[i] * factor : 0.0f;
      (*rgb)[i] = static_cast<unsigned char>(std::clamp(v + 0.5f, 0.0f, 255.0f));
    }
  }
  if (status != 0) {
    reason = "cannot read the FITS pixels (" + CfitsioText(status) + ")";
    image = ImageBuffer();
    return false;
  }
  return true;
}

}  // namespace vorla::imaging

// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/png_reader.h"

#include <png.h>
#include <sys/stat.h>

#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/constants.h"

namespace vorla::imaging {

namespace {

// Deflate's largest ratio of output to input bytes.
constexpr std::uint64_t kDeflateMaxRatio = 1032;

// Fresh memory for the pixels, made present ahead of the rows being
// decoded into it, on a thread of its own: the kernel's zeroing of a large
// image's new pages (a third of the decoding's time for 24 megapixels on a
// virtual machine) then runs beside libpng instead of in its way. Pages
// the decoder reaches first it faults in itself, as without this.
class Prefault {
 public:
  // Starts on the pixels of `image` when they are a mapped block.
  void Start(const ImageBuffer& image) {
    if (!image.Pixels.Mapped()) return;
    thread_ = std::thread([this, &image] {
      // 2 MiB: one huge page at a time, in the order the rows come.
      constexpr std::size_t kStep = (std::size_t{2} << 20) / sizeof(float);
      for (std::size_t first = 0;
           first < image.Pixels.size() && !stop_.load(std::memory_order_relaxed); first += kStep) {
        if (!image.Pixels.Populate(first, kStep)) break;
      }
    });
  }
  // Waits for the thread; it stops early when the decoding has ended.
  void Finish() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
  }
  ~Prefault() { Finish(); }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// What the decoding needs across libpng's longjmp: only plain values, so
// that nothing with a destructor is skipped.
struct PngState {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  unsigned char* Row = nullptr;
  Prefault* Pages = nullptr;  // owned by the caller, outside the longjmp
  std::uint64_t FileBytes = 0;
  char Error[128] = {};  // libpng's message of the damage, or the bound's
};

void Silent(png_structp, png_const_charp) {}

// libpng's error: its message kept (libpng prints nothing of its own here)
// for the caller to say with the file's name.
[[noreturn]] void Fail(png_structp png, png_const_charp message) {
  auto* s = static_cast<PngState*>(png_get_error_ptr(png));
  if (s != nullptr && message != nullptr) {
    std::snprintf(s->Error, sizeof s->Error, "damaged PNG file (libpng: %s)", message);
  }
  std::longjmp(png_jmpbuf(png), 1);
}

float Luma(float r, float g, float b) { return kLumaR * r + kLumaG * g + kLumaB * b; }

// One decoded row into floats: `channels` samples per pixel (1 grey, 2 grey
// and alpha, 3 RGB, 4 RGBA) of 8 or 16 bits (host order). Returns whether
// every pixel of the row was grey (R = G = B).
template <typename Sample>
bool ConvertRow(const Sample* in, int channels, std::int32_t width, float* out) {
  bool grey = true;
  switch (channels) {
    case 1:
      for (std::int32_t x = 0; x < width; ++x) out[x] = in[x];
      break;
    case 2:
      for (std::int32_t x = 0; x < width; ++x) {
        const float g = in[2 * x];
        out[x] = in[2 * x + 1] == 0 ? kNoData : Luma(g, g, g);
      }
      break;
    case 3:
      for (std::int32_t x = 0; x < width; ++x) {
        const Sample* p = in + 3 * x;
        grey = grey && p[0] == p[1] && p[1] == p[2];
        out[x] = Luma(p[0], p[1], p[2]);
      }
      break;
    default:
      for (std::int32_t x = 0; x < width; ++x) {
        const Sample* p = in + 4 * x;
        grey = grey && p[0] == p[1] && p[1] == p[2];
        out[x] = p[3] == 0 ? kNoData : Luma(p[0], p[1], p[2]);
      }
      break;
  }
  return grey;
}

// One decoded row of RGB or RGBA (`channels` 3 or 4) appended to `rgb` as
// 8-bit RGB; 16-bit samples rounded to 8 bits as QtGui rounds them
// (v / 257, to nearest). Returns whether every pixel is grey in 8 bits.
template <typename Sample>
bool AppendColour(const Sample* in, int channels, std::int32_t width,
                  std::vector<unsigned char>& rgb) {
  const std::size_t start = rgb.size();
  rgb.resize(start + 3 * static_cast<std::size_t>(width));  // within the reserved block
  unsigned char* out = rgb.data() + start;
  bool grey = true;
  for (std::int32_t x = 0; x < width; ++x) {
    const Sample* p = in + channels * x;
    for (int c = 0; c < 3; ++c) {
      const unsigned v = p[c];
      out[c] = static_cast<unsigned char>(sizeof(Sample) == 1 ? v : (v - (v >> 8) + 0x80) >> 8);
    }
    grey = grey && out[0] == out[1] && out[1] == out[2];
    out += 3;
  }
  return grey;
}

// Every row of every pass decoded into the one row buffer and thrown
// away, and the chunks after the image data read: libpng's errors on the
// way come back by longjmp to the caller's setjmp.
void ReadThrough(PngState& s, int passes, png_uint_32 height) {
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(s.Png, s.Row, nullptr);
  }
  png_read_end(s.Png, nullptr);
}

// The decoding itself; libpng's errors come back here by longjmp.
bool Decode(PngState& s, std::FILE* file, ImageBuffer& image, std::vector<unsigned char>* rgb) {
  if (setjmp(png_jmpbuf(s.Png))) return false;
  png_init_io(s.Png, file);
  png_read_info(s.Png, s.Info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(s.Png, s.Info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  png_bytep exif = nullptr;
  png_uint_32 exifSize = 0;
  if (width < 2 || height < 2 ||
      static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height) > kMaxPixels) {
    return false;
  }
  // Deflate makes at most 1032 bytes of 1 (RFC 1951: a 258-byte match in
  // two bits at best): a file declaring more pixel bytes than that of its
  // whole size cannot hold them, and is refused before any memory is taken.
  const std::uint64_t rawBytes =
      (static_cast<std::uint64_t>(png_get_rowbytes(s.Png, s.Info)) + 1) * height;
  if (s.FileBytes > 0 && rawBytes / kDeflateMaxRatio > s.FileBytes) {
    std::snprintf(s.Error, sizeof s.Error,
                  "a PNG file of %llu bytes declaring %u x %u pixels, more than it can hold",
                  static_cast<unsigned long long>(s.FileBytes), static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    return false;
  }
  if (interlace != PNG_INTERLACE_NONE || png_get_eXIf_1(s.Png, s.Info, &exifSize, &exif) != 0) {
    // Left to the general reader; read through once here (every pass into
    // one row) so that damage is told with libpng's reason, not printed by
    // the general reader's libpng with no file's name.
    const int passes = png_set_interlace_handling(s.Png);
    png_read_update_info(s.Png, s.Info);
    s.Row = static_cast<unsigned char*>(std::malloc(png_get_rowbytes(s.Png, s.Info)));
    if (s.Row == nullptr) return false;
    ReadThrough(s, passes, height);
    return false;
  }
  // Palette to RGB, grey of 1-4 bits to 8, a transparent colour to alpha;
  // 16-bit samples in the host's order.
  png_set_expand(s.Png);
  if (depth == 16) png_set_swap(s.Png);
  png_read_update_info(s.Png, s.Info);
  const int channels = png_get_channels(s.Png, s.Info);
  const int bits = png_get_bit_depth(s.Png, s.Info);
  if (channels < 1 || channels > 4 || (bits != 8 && bits != 16)) return false;
  const std::int32_t w = static_cast<std::int32_t>(width);
  const std::int32_t h = static_cast<std::int32_t>(height);
  s.Row = static_cast<unsigned char*>(std::malloc(png_get_rowbytes(s.Png, s.Info)));
  if (s.Row == nullptr || !image.ResizeForOverwrite(w, h)) return false;
  s.Pages->Start(image);
  const bool keepColour = rgb != nullptr && channels >= 3;
  // QtGui shows 16-bit colour with alpha premultiplied; such files go to it
  // (read through first, as above).
  if (keepColour && channels == 4 && bits == 16) {
    ReadThrough(s, 1, height);
    return false;
  }
  if (keepColour) rgb->reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  bool grey = true;
  bool greyColour = true;  // as the 8-bit colour shows it
  for (std::int32_t y = 0; y < h; ++y) {
    png_read_row(s.Png, s.Row, nullptr);
    const auto* wide = reinterpret_cast<const std::uint16_t*>(s.Row);
    grey = (bits == 16 ? ConvertRow(wide, channels, w, image.Row(y))
                       : ConvertRow(s.Row, channels, w, image.Row(y))) &&
           grey;
    if (keepColour) {
      greyColour = (bits == 16 ? AppendColour(wide, channels, w, *rgb)
                               : AppendColour(s.Row, channels, w, *rgb)) &&
                   greyColour;
    }
  }
  // A picture whose pixels are all grey has no colour to show.
  if (keepColour && greyColour) {
    rgb->clear();
    rgb->shrink_to_fit();
  }
  // The general reader keeps the grey values of an all-grey colour image
  // (8 bits); luma of R = G = B is that value within a rounding, so rounding
  // gives it back exactly.
  if (channels == 3 && grey && bits == 8) {
    for (float& v : image.Pixels) v = static_cast<float>(static_cast<std::int32_t>(v + 0.5f));
  }
  image.SourceBits = bits;
  return true;
}

}  // namespace

bool ReadPngDirect(std::FILE* file, ImageBuffer& image, std::vector<unsigned char>* rgb,
                   std::string* damage) {
  if (rgb != nullptr) rgb->clear();
  if (damage != nullptr) damage->clear();
  unsigned char signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return false;
  }
  Prefault pages;
  PngState s;
  s.Pages = &pages;
  struct stat st {};
  if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
    s.FileBytes = static_cast<std::uint64_t>(st.st_size);
  }
  s.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, &Fail, &Silent);
  if (s.Png == nullptr) return false;
  s.Info = png_create_info_struct(s.Png);
  png_set_sig_bytes(s.Png, sizeof signature);
  const bool ok = s.Info != nullptr && Decode(s, file, image, rgb);
  pages.Finish();  // before the pixels may be given back below
  png_destroy_read_struct(&s.Png, s.Info != nullptr ? &s.Info : nullptr, nullptr);
  std::free(s.Row);
  if (!ok) {
    image = ImageBuffer();
    if (rgb != nullptr) *rgb = {};
    if (damage != nullptr) *damage = s.Error;
  }
  return ok;
}

}  // namespace vorla::imaging

// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/jp2_reader.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>

#include "base/constants.h"
#include "imaging/jp2_header.h"

namespace vorla::imaging {

namespace {

// Larger files than this are refused before they are read (100 megapixels
// of 16-bit colour, losslessly, with room).
constexpr std::uint64_t kMaxFileBytes = 1ull << 30;
constexpr int kMaxThreads = 4;

// An XML box past its bound, found from the box headers alone (ISO/IEC
// 15444-1 annex I) before the file is read whole: its length, or 0.
std::uint64_t OversizedXmlBox(std::ifstream& file, std::uint64_t size) {
  // `at` never passes `size`, since a box is stepped over only once its length is known to fit in
  // what is left; the unsigned `size - at` therefore cannot wrap.
  std::uint64_t at = 0;
  unsigned char head[16] = {};
  while (size - at >= 8) {
    file.seekg(static_cast<std::streamoff>(at));
    if (!file.read(reinterpret_cast<char*>(head), 8)) break;
    std::uint64_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | head[i];
    std::uint64_t headerBytes = 8;
    // Only a length field of 1 is followed by the 8-byte length, so the second read continues
    // where the first one stopped, without a seek.
    if (length == 1) {
      if (size - at < 16 || !file.read(reinterpret_cast<char*>(head + 8), 8)) break;
      length = 0;
      for (int i = 8; i < 16; ++i) length = length << 8 | head[i];
      headerBytes = 16;
    } else if (length == 0) {
      // A box that runs to the end of the file makes `at` equal to `size` below, which ends the
      // loop.
      length = size - at;
    }
    // A raw codestream ends here too: its first four bytes, FF 4F FF 51, read as a length of
    // 4283432785, more than the 1 GiB a file may have, so the result is 0.
    if (length < headerBytes || length > size - at) break;  // the walk later says so
    // Every top-level XML box reached is measured, also those after the one that gives the cards.
    // The length is taken without the box header but with any padding, which FitsHeaderOfXml
    // removes before its own check.
    if (std::memcmp(head + 4, "xml ", 4) == 0 && length - headerBytes > kXmlBoxByteLimit) {
      return length - headerBytes;
    }
    at += length;
  }
  // A failed read leaves the stream in a failed state, in which the caller's later seek and read
  // would fail as well.
  file.clear();
  return 0;
}

// The file's bytes, read whole: the XML box and the codestream both come
// from them.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
  // Opened at its end, so that tellg gives the size before any byte is read.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file.is_open()) {
    reason = "cannot open the file";
    return false;
  }
  const std::streamoff size = file.tellg();
  if (size < 0) {
    reason = "cannot read the file";
    return false;
  }
  if (static_cast<std::uint64_t>(size) > kMaxFileBytes) {
    reason = "a JPEG 2000 file larger than this program reads";
    return false;
  }
  if (const std::uint64_t xml = OversizedXmlBox(file, static_cast<std::uint64_t>(size))) {
    reason = "an XML box of " + std::to_string(xml >> 20) + " MiB, larger than the " +
             std::to_string(kXmlBoxByteLimit >> 20) + " MiB a FITS header in it may take";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  file.seekg(0);
  file.read(bytes.data(), size);
  // Catches a file that became shorter after its size was taken; the string would otherwise end in
  // zero bytes that are not the file's.
  if (file.gcount() != size) {
    reason = "cannot read the file";
    return false;
  }
  return true;
}

// OpenJPEG reads from the bytes in memory.
struct MemoryStream {
  // A view only: the string it looks into has to outlive the stream and stay unchanged while
  // OpenJPEG reads.
  std::string_view Bytes;
  std::size_t At = 0;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T n, void* data) {
  auto& m = *static_cast<MemoryStream*>(data);
  // OpenJPEG takes -1, not 0, as the end of the data. A read that starts before the end may return
  // fewer bytes than asked for.
  if (m.At >= m.Bytes.size()) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t got = std::min<std::size_t>(n, m.Bytes.size() - m.At);
  std::memcpy(buffer, m.Bytes.data() + m.At, got);
  m.At += got;
  return got;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T n, void* data) {
  auto& m = *static_cast<MemoryStream*>(data);
  if (n < 0) {
    const auto back = static_cast<std::size_t>(-n);
    // A step back past the first byte is refused and leaves the position as it was.
    if (back > m.At) return -1;
    m.At -= back;
    return n;
  }
  const std::size_t left = m.Bytes.size() - std::min(m.At, m.Bytes.size());
  // A step forward stops at the end and reports what was really skipped: at 90 of 100 bytes, a
  // skip of 20 moves to 100 and returns 10.
  const std::size_t step = std::min<std::size_t>(static_cast<std::size_t>(n), left);
  m.At += step;
  return static_cast<OPJ_OFF_T>(step);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T to, void* data) {
  auto& m = *static_cast<MemoryStream*>(data);
  // A seek to exactly the end is accepted; the next read then reports the end of the data.
  if (to < 0 || static_cast<std::uint64_t>(to) > m.Bytes.size()) return OPJ_FALSE;
  m.At = static_cast<std::size_t>(to);
  return OPJ_TRUE;
}

// The first error OpenJPEG reports, without its line end.
void OnError(const char* message, void* data) {
  auto& text = *static_cast<std::string*>(data);
  // Non-empty text means an error is already kept, so later messages are ignored.
  if (!text.empty() || message == nullptr) return;
  text = message;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Line breaks inside the message become blanks because the reason it goes into has to stay on
  // one line.
  std::replace(text.begin(), text.end(), '\n', ' ');
}
void OnQuiet(const char*, void*) {}

// Frees what OpenJPEG made on every way out.
struct Decoder {
  opj_codec_t* Codec = nullptr;
  opj_stream_t* Stream = nullptr;
  opj_image_t* Image = nullptr;
  ~Decoder() {
    if (Image != nullptr) opj_image_destroy(Image);
    if (Stream != nullptr) opj_stream_destroy(Stream);
    if (Codec != nullptr) opj_destroy_codec(Codec);
  }
};

// The value of component `c` at the picture's pixel (x, y), components
// subsampled by their dx, dy.
inline std::int32_t ComponentAt(const opj_image_comp_t& c, std::uint32_t x, std::uint32_t y) {
  // The clamp keeps the last columns inside a component narrower than the picture: x = 5 with dx =
  // 2 and w = 2 gives 2, held to column 1. Both w and dx must be non-zero, which ReadJpeg2000
  // checks before the first call.
  const std::uint32_t cx = std::min(x / c.dx, c.w - 1);
  const std::uint32_t cy = std::min(y / c.dy, c.h - 1);
  return c.data[static_cast<std::size_t>(cy) * c.w + cx];
}

}  // namespace

bool ReadJpeg2000(const std::string& path, ImageBuffer& image, FitsHeader& header,
                  Jpeg2000Colour* colour, std::string& reason, std::uint64_t maxSamplesPerByte) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, reason)) return false;
  const Jpeg2000Kind kind = JpegKindOf(bytes);
  if (kind == Jpeg2000Kind::kNone) {
    reason = "not a JPEG 2000 file";
    return false;
  }
  header.Cards.clear();
  // The cards are read before any decoding, so a broken box or malformed XML refuses the whole
  // picture. A raw codestream has no boxes and leaves the cards empty.
  if (kind == Jpeg2000Kind::kJp2 && !Jp2FitsHeader(bytes, header, reason)) return false;

  Decoder d;
  d.Codec = opj_create_decompress(kind == Jpeg2000Kind::kJp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  std::string error;
  opj_set_error_handler(d.Codec, &OnError, &error);
  opj_set_warning_handler(d.Codec, &OnQuiet, nullptr);
  opj_set_info_handler(d.Codec, &OnQuiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  MemoryStream memory{bytes, 0};
  d.Stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (d.Codec == nullptr || d.Stream == nullptr) {
    reason = "cannot decode JPEG 2000 (out of memory)";
    return false;
  }
  // No free function is given: `memory` is a local of this function and the stream only borrows
  // it.
  opj_stream_set_user_data(d.Stream, &memory, nullptr);
  opj_stream_set_user_data_length(d.Stream, bytes.size());
  opj_stream_set_read_function(d.Stream, &StreamRead);
  opj_stream_set_skip_function(d.Stream, &StreamSkip);
  opj_stream_set_seek_function(d.Stream, &StreamSeek);
  // `error` is captured by reference, so the message holds whatever OpenJPEG has reported by the
  // time of the call.
  auto fail = [&](const char* what) {
    reason = std::string(what) + (error.empty() ? "" : " (" + error + ")");
    return false;
  };
  if (!opj_setup_decoder(d.Codec, &parameters)) return fail("cannot decode JPEG 2000");
  opj_decoder_set_strict_mode(d.Codec, OPJ_TRUE);
  // Threads are set after the decoder is set up and before the header is read, as OpenJPEG
  // requires. A machine with 16 processors gets 4 threads, one with 2 gets 2.
  opj_codec_set_threads(d.Codec, std::clamp(opj_get_num_cpus(), 1, kMaxThreads));
  if (!opj_read_header(d.Stream, d.Codec, &d.Image) || d.Image == nullptr) {
    return fail("not a readable JPEG 2000 file");
  }
  // The corners are unsigned 32-bit values; in 64 signed bits, x0 = 20 with x1 = 10 gives -10 and
  // is refused as too small instead of wrapping to a huge width.
  const std::int64_t w = static_cast<std::int64_t>(d.Image->x1) - d.Image->x0;
  const std::int64_t h = static_cast<std::int64_t>(d.Image->y1) - d.Image->y0;
  if (w < 2 || h < 2) {
    reason =
        "an image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too small";
    return false;
  }
  if (w * h > kMaxPixels) {
    reason = "an image of " + std::to_string(w) + " x " + std::to_string(h) +
             " pixels is larger than this program reads";
    return false;
  }
  // The declared pixels against the file's bytes, before OpenJPEG takes 4
  // bytes a sample: a picture over kJp2FreeDecodeBytes decoded needs at
  // least a byte of file for every maxSamplesPerByte samples.
  const auto samples = static_cast<std::uint64_t>(w * h) * d.Image->numcomps;
  // One component of 4096 x 4096 takes exactly 64 MiB and is exempt. Three of them make 50331648
  // samples, which at 256 a byte need a file of at least 196608 bytes. Subsampled components are
  // counted at full size.
  if (samples * sizeof(OPJ_INT32) > kJp2FreeDecodeBytes &&
      samples > maxSamplesPerByte * bytes.size()) {
    reason = "a JPEG 2000 file of " + std::to_string(bytes.size()) + " bytes declaring " +
             std::to_string(w) + " x " + std::to_string(h) + " pixels of " +
             std::to_string(d.Image->numcomps) + (d.Image->numcomps == 1 ? " sample" : " samples") +
             ", more than a real picture compresses into it";
    return false;
  }
  if (!opj_decode(d.Codec, d.Stream, d.Image) || !opj_end_decompress(d.Codec, d.Stream)) {
    return fail("cannot decode the JPEG 2000 picture");
  }
  const opj_image_t& im = *d.Image;
  // A count of zero passes the sample check above, and comps[0] is read below without another
  // test.
  if (im.numcomps == 0) return fail("a JPEG 2000 file without components");
  std::uint32_t maxPrec = 0;
  for (std::uint32_t c = 0; c < im.numcomps; ++c) {
    const opj_image_comp_t& comp = im.comps[c];
    // These are the conditions ComponentAt relies on: it divides by dx and dy, subtracts 1 from w
    // and h, and reads the data.
    if (comp.data == nullptr || comp.w == 0 || comp.h == 0 || comp.dx == 0 || comp.dy == 0) {
      return fail("a JPEG 2000 component without data");
    }
    // At least 1 bit keeps `top` below from being 0, a divisor; values of up to 16 bits are held
    // exactly by a float.
    if (comp.prec < 1 || comp.prec > 16) {
      reason = "JPEG 2000 components of " + std::to_string(comp.prec) +
               " bits (this program reads 1 to 16)";
      return false;
    }
    maxPrec = std::max(maxPrec, comp.prec);
  }
  // In these spaces the first component is already the luma, so the picture takes the grey path
  // and `colour` stays empty.
  const bool ycc = im.color_space == OPJ_CLRSPC_SYCC || im.color_space == OPJ_CLRSPC_EYCC;
  const bool rgb = im.numcomps >= 3 && !ycc;
  // Alpha: the second of two components, the fourth of four or more.
  const int alpha = im.numcomps == 2 ? 1 : im.numcomps >= 4 ? 3 : -1;

  // Every refusal comes before this line, so a false return leaves `image` and `colour` untouched,
  // though the header's cards may have changed.
  image.Resize(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
  // The deepest component decides, so 12 bits count as 16. The stored values themselves are not
  // rescaled.
  image.SourceBits = maxPrec <= 8 ? 8 : 16;
  if (colour != nullptr) {
    colour->Rgb.clear();
    // Resizing after the clear fills with zeros, so transparent pixels, which the loop skips, stay
    // black.
    if (rgb) colour->Rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  }
  const opj_image_comp_t* comps = im.comps;
  for (std::int32_t y = 0; y < image.Height; ++y) {
    float* row = image.Row(y);
    const auto uy = static_cast<std::uint32_t>(y);
    for (std::int32_t x = 0; x < image.Width; ++x) {
      const auto ux = static_cast<std::uint32_t>(x);
      // Only an alpha of exactly 0 drops the pixel; any other value keeps it in full, without
      // blending.
      if (alpha >= 0 && ComponentAt(comps[alpha], ux, uy) == 0) {
        row[x] = kNoData;
        continue;
      }
      if (!rgb) {
        row[x] = static_cast<float>(ComponentAt(comps[0], ux, uy));
        continue;
      }
      const float r = static_cast<float>(ComponentAt(comps[0], ux, uy));
      const float g = static_cast<float>(ComponentAt(comps[1], ux, uy));
      const float b = static_cast<float>(ComponentAt(comps[2], ux, uy));
      row[x] = kLumaR * r + kLumaG * g + kLumaB * b;
      if (colour != nullptr) {
        unsigned char* out =
            colour->Rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x)) *
                                     3;
        const float values[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
          const opj_image_comp_t& comp = comps[c];
          // The scale is each component's own, so channels of different depth share one 0 to 255
          // range: in 12 bits `top` is 4095, and 2048 becomes 128.
          const double top = std::ldexp(1.0, static_cast<int>(comp.prec)) - 1.0;
          // Signed samples are moved up by half their range for display only: in 8 bits, -128
          // becomes 0 and 0 becomes 128. The luma in `row` keeps the values as stored.
          const double v = comp.sgnd ? values[c] + (top + 1.0) / 2.0 : values[c];
          out[c] = static_cast<unsigned char>(std::lround(std::clamp(v / top, 0.0, 1.0) * 255.0));
        }
      }
    }
  }
  return true;
}

}  // namespace vorla::imaging

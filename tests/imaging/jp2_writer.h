// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing small JPEG 2000 files with OpenJPEG for the tests (lossless, so
// that every value comes back), with an XML box of the caller's inserted
// before the codestream as the solar archives place it.

#include <openjpeg.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorla::imaging::test {

// Component planes, rows from the top of the picture, `bits` per value.
struct Jp2Planes {
  int Width = 0, Height = 0, Bits = 8;
  std::vector<std::vector<std::int32_t>> Components;  // 1 grey, 3 RGB, +1 alpha
};

inline std::uint32_t ReadBig32(const std::string& b, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// A box of the JP2 format: 4-byte length, type, contents.
inline std::string Jp2Box(const std::string& type, const std::string& contents) {
  const auto n = static_cast<std::uint32_t>(contents.size() + 8);
  std::string box;
  for (int shift = 24; shift >= 0; shift -= 8)
    box.push_back(static_cast<char>((n >> shift) & 0xFF));
  return box + type + contents;
}

// Writes the planes as a lossless JP2 file (codestream only when `raw`),
// then, when `xml` is not empty, inserts an 'xml ' box with it before the
// codestream box. True when written.
inline bool WriteJp2(const std::string& path, const Jp2Planes& p, const std::string& xml,
                     bool raw = false) {
  const auto n = static_cast<OPJ_UINT32>(p.Components.size());
  std::vector<opj_image_cmptparm_t> parms(n);
  for (auto& c : parms) {
    std::memset(&c, 0, sizeof c);
    c.dx = c.dy = 1;
    c.w = static_cast<OPJ_UINT32>(p.Width);
    c.h = static_cast<OPJ_UINT32>(p.Height);
    c.prec = static_cast<OPJ_UINT32>(p.Bits);
    c.sgnd = 0;
  }
  opj_image_t* image =
      opj_image_create(n, parms.data(), n >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  if (image == nullptr) return false;
  image->x1 = static_cast<OPJ_UINT32>(p.Width);
  image->y1 = static_cast<OPJ_UINT32>(p.Height);
  for (OPJ_UINT32 c = 0; c < n; ++c) {
    std::memcpy(image->comps[c].data, p.Components[c].data(),
                p.Components[c].size() * sizeof(OPJ_INT32));
    if ((n == 2 && c == 1) || (n == 4 && c == 3)) image->comps[c].alpha = 1;
  }
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;  // lossless
  params.cp_disto_alloc = 1;
  params.numresolution = 3;
  opj_codec_t* codec = opj_create_compress(raw ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  bool ok = codec != nullptr && opj_setup_encoder(codec, &params, image);
  opj_stream_t* stream =
      ok ? opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE) : nullptr;
  ok = ok && stream != nullptr && opj_start_compress(codec, image, stream) &&
       opj_encode(codec, stream) && opj_end_compress(codec, stream);
  if (stream != nullptr) opj_stream_destroy(stream);
  if (codec != nullptr) opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (!ok || xml.empty() || raw) return ok;
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t len = ReadBig32(bytes, at);
    if (bytes.compare(at + 4, 4, "jp2c") == 0) break;
    if (len < 8) return false;
    at += len;
  }
  if (at + 8 > bytes.size()) return false;
  bytes.insert(at, Jp2Box("xml ", xml));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace vorla::imaging::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/jp2_header.h"

// Debian's expat is built with DTD support (its entities, and the
// protection against their expansion); the header declares the functions
// that set that protection only when XML_DTD says so.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace vorla::imaging {

namespace {

// The JP2 signature box (ISO/IEC 15444-1, I.5.1) and the codestream's SOC
// and SIZ markers (A.4.1, A.5.1).
constexpr unsigned char kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                             0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr unsigned char kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
// Bounds no archive header reaches: cards, and characters of one value.
constexpr std::size_t kMaxCards = 4096;
constexpr std::size_t kMaxValue = 1024;

std::uint64_t BigEndian(std::string_view bytes) {
  std::uint64_t v = 0;
  for (const char c : bytes) v = (v << 8) | static_cast<unsigned char>(c);
  return v;
}

// A box type for a message: printable characters only.
std::string TypeText(std::string_view type) {
  std::string out;
  for (const char c : type) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (UpperAscii(*a) != UpperAscii(*b)) return false;
  }
  return *a == *b;
}

std::string_view TrimCardValue(std::string_view s) {
  const char* blanks = " \t\r\n";
  const std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

// What the XML handlers build.
struct XmlState {
  FitsHeader* Header = nullptr;
  int Depth = 0;
  int FitsDepth = -1;  // depth of the <fits> element, -1 outside it
  bool FitsDone = false;
  bool InCard = false;
  bool Nested = false;  // the card has elements inside
  std::string Key;
  std::string Value;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** /*attributes*/) {
  auto& s = *static_cast<XmlState*>(data);
  ++s.Depth;
  if (s.FitsDepth < 0) {
    if (!s.FitsDone && SameName(name, "fits")) s.FitsDepth = s.Depth;
    return;
  }
  if (s.Depth == s.FitsDepth + 1) {
    s.InCard = true;
    s.Nested = false;
    s.Key.clear();
    for (const char* c = name; *c != 0; ++c) s.Key.push_back(UpperAscii(*c));
    s.Value.clear();
  } else if (s.InCard) {
    s.Nested = true;
  }
}

void XMLCALL OnEnd(void* data, const XML_Char* /*name*/) {
  auto& s = *static_cast<XmlState*>(data);
  if (s.FitsDepth >= 0 && s.Depth == s.FitsDepth + 1 && s.InCard) {
    s.InCard = false;
    if (!s.Nested && s.Key != "HISTORY" && s.Key != "COMMENT" &&
        s.Header->Cards.size() < kMaxCards) {
      s.Header->Cards.emplace_back(s.Key, std::string(TrimCardValue(s.Value)));
    }
  } else if (s.Depth == s.FitsDepth) {
    s.FitsDepth = -1;
    s.FitsDone = true;
  }
  --s.Depth;
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  auto& s = *static_cast<XmlState*>(data);
  if (!s.InCard || s.Nested || length <= 0) return;
  const auto room = kMaxValue - std::min(kMaxValue, s.Value.size());
  s.Value.append(text, std::min(room, static_cast<std::size_t>(length)));
}

// Frees the parser on every way out. No encoding is forced: expat takes
// the document's own (a byte-order mark or the XML declaration's UTF-8,
// UTF-16, ISO-8859-1 or US-ASCII; UTF-8 when neither says).
struct Parser {
  XML_Parser P = XML_ParserCreate(nullptr);
  ~Parser() {
    if (P != nullptr) XML_ParserFree(P);
  }
};

// The document without the padding some archives leave after it: NUL
// bytes (older files end their XML box with one, as a C string would) and
// blanks. A UTF-16 document keeps its last byte pair whole.
std::string_view WithoutPadding(std::string_view xml) {
  std::size_t end = xml.size();
  while (end > 0 && (xml[end - 1] == '\0' || xml[end - 1] == ' ' || xml[end - 1] == '\n' ||
                     xml[end - 1] == '\r' || xml[end - 1] == '\t')) {
    --end;
  }
  const bool utf16 = xml.size() >= 2 && ((xml[0] == '\xFF' && xml[1] == '\xFE') ||
                                         (xml[0] == '\xFE' && xml[1] == '\xFF'));
  if (utf16 && end % 2 == 1) ++end;
  return xml.substr(0, end);
}

}  // namespace

Jpeg2000Kind JpegKindOf(std::string_view start) {
  if (start.size() >= sizeof kJp2Signature &&
      std::memcmp(start.data(), kJp2Signature, sizeof kJp2Signature) == 0) {
    return Jpeg2000Kind::kJp2;
  }
  if (start.size() >= sizeof kCodestreamStart &&
      std::memcmp(start.data(), kCodestreamStart, sizeof kCodestreamStart) == 0) {
    return Jpeg2000Kind::kCodestream;
  }
  return Jpeg2000Kind::kNone;
}

bool FitsHeaderOfXml(std::string_view xml, FitsHeader& header, std::string& reason) {
  header.Cards.clear();
  Parser parser;
  if (parser.P == nullptr) {
    reason = "cannot read the XML box (out of memory)";
    return false;
  }
  XmlState state;
  state.Header = &header;
  XML_SetUserData(parser.P, &state);
  XML_SetElementHandler(parser.P, &OnStart, &OnEnd);
  XML_SetCharacterDataHandler(parser.P, &OnText);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser.P, kXmlMaxAmplification);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.P, kXmlAmplificationThreshold);
  // One call with the whole document: expat's work grows with the square
  // of the size when a long token is fed in pieces.
  const std::string_view doc = WithoutPadding(xml);
  static_assert(kXmlBoxByteLimit <= static_cast<std::size_t>(std::numeric_limits<int>::max()));
  if (doc.size() > kXmlBoxByteLimit) {
    reason = "an XML box of " + std::to_string(doc.size() >> 20) +
             " MiB, larger than the 16 MiB a FITS header in it may take";
    return false;
  }
  if (XML_Parse(parser.P, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK) {
    reason = "malformed XML box (line " + std::to_string(XML_GetCurrentLineNumber(parser.P)) +
             ": " + XML_ErrorString(XML_GetErrorCode(parser.P)) + ")";
    header.Cards.clear();
    return false;
  }
  return true;
}

namespace {

bool WalkBoxes(std::string_view file, FitsHeader& header, std::string& reason) {
  std::size_t at = 0;
  while (at < file.size()) {
    if (file.size() - at < 8) {
      reason = "truncated JPEG 2000 file (a box header runs past the end)";
      return false;
    }
    std::uint64_t length = BigEndian(file.substr(at, 4));
    const std::string_view type = file.substr(at + 4, 4);
    std::size_t headerBytes = 8;
    if (length == 1) {
      if (file.size() - at < 16) {
        reason = "truncated JPEG 2000 file (a box header runs past the end)";
        return false;
      }
      length = BigEndian(file.substr(at + 8, 8));
      headerBytes = 16;
    } else if (length == 0) {
      length = file.size() - at;  // the last box, to the end
    }
    if (length < headerBytes || length > file.size() - at) {
      reason = "truncated JPEG 2000 file (the '" + TypeText(type) + "' box runs past the end)";
      return false;
    }
    if (type == "xml " && header.Cards.empty()) {
      const std::string_view xml = file.substr(at + headerBytes, length - headerBytes);
      FitsHeader cards;
      if (!FitsHeaderOfXml(xml, cards, reason)) return false;
      header = std::move(cards);
    }
    at += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace

bool Jp2FitsHeader(std::string_view file, FitsHeader& header, std::string& reason) {
  header.Cards.clear();
  if (WalkBoxes(file, header, reason)) return true;
  header.Cards.clear();
  return false;
}

}  // namespace vorla::imaging

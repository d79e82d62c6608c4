// SPDX-License-Identifier: GPL-3.0-or-later
// The FITS cards of a JPEG 2000 file's XML box, as the solar archives write
// them, and the walk over the file's boxes: what is read, what is left out,
// and the one-line reasons for broken boxes and XML.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "imaging/header_geometry.h"
#include "imaging/jp2_header.h"

namespace vorla::imaging::test {
namespace {

constexpr double kHeaderExact = 1e-12;

std::string Box(const std::string& type, const std::string& contents) {
  const auto n = static_cast<std::uint32_t>(contents.size() + 8);
  std::string box;
  for (int shift = 24; shift >= 0; shift -= 8)
    box.push_back(static_cast<char>((n >> shift) & 0xFF));
  return box + type + contents;
}

const std::string kSignature("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12);

TEST(Jp2Header, CardsOfTheXmlBox) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<meta><fits>\n"
      "  <date-obs> 2023-01-31T03:39:23.200 </date-obs>\n"
      "  <ctype1>HPLN-TAN</ctype1><ctype2>HPLT-TAN</ctype2>\n"
      "  <crpix1>256.5</crpix1><crpix2>256.5</crpix2><cdelt1>4.8</cdelt1><cdelt2>4.8</cdelt2>\n"
      "  <cunit1>arcsec</cunit1><cunit2>arcsec</cunit2><crota2>10</crota2>\n"
      "  <rsun_obs>973.5</rsun_obs><origin>A &amp; B &#x3C;lab&gt;</origin><empty/>\n"
      "  <history>one\ntwo</history><comment>x</comment><nested><a>1</a></nested>\n"
      "</fits><helioviewer><hv_rotation>5</hv_rotation></helioviewer>"
      "<fits><crpix1>1</crpix1></fits></meta>";
  FitsHeader h;
  std::string reason;
  ASSERT_TRUE(FitsHeaderOfXml(xml, h, reason)) << reason;
  ASSERT_NE(h.Find("DATE-OBS"), nullptr);
  EXPECT_EQ(*h.Find("DATE-OBS"), "2023-01-31T03:39:23.200");
  EXPECT_EQ(h.Number("CRPIX1"), 256.5);  // the first <fits> only
  ASSERT_NE(h.Find("ORIGIN"), nullptr);
  EXPECT_EQ(*h.Find("ORIGIN"), "A & B <lab>");
  ASSERT_NE(h.Find("EMPTY"), nullptr);
  EXPECT_EQ(*h.Find("EMPTY"), "");
  for (const char* left : {"HISTORY", "COMMENT", "NESTED", "A", "HV_ROTATION"}) {
    EXPECT_EQ(h.Find(left), nullptr) << left;
  }
  // Through the FITS header geometry: the disk about CRPIX (FITS rows from
  // the bottom, the picture's from the top), RSUN_OBS / CDELT its radius,
  // solar north CROTA2 from up, the instant.
  const HeaderGeometry g = GeometryOfHeader(h, 512, 512);
  ASSERT_TRUE(g.HasDisk);
  EXPECT_NEAR(g.Disk.CentreX, 255.5, kHeaderExact);
  EXPECT_NEAR(g.Disk.CentreY, 255.5, kHeaderExact);
  EXPECT_NEAR(g.Disk.Radius, 973.5 / 4.8, 1e-9);
  ASSERT_TRUE(g.HasAxes);
  EXPECT_NEAR(std::fabs(g.SolarNorthDeg), 10.0, 1e-9);
  ASSERT_TRUE(g.HasInstant);
  EXPECT_EQ(g.Instant.Year, 2023);
  EXPECT_EQ(g.Instant.Second, 23);
}

// XML boxes as the archives have written them over the years: a NUL byte
// and blanks after the document (older files), a byte-order mark, another
// encoding declared. Each gives the same cards.
TEST(Jp2Header, XmlBoxesOfEveryEra) {
  const std::string body =
      "<meta><fits><origin>Lab \xE9t\xE9</origin><crpix1>3.5</crpix1></fits></meta>";
  auto utf16le = [](const std::string& ascii) {
    std::string out("\xFF\xFE", 2);
    for (const char c : ascii) {
      out.push_back(c);
      out.push_back('\0');
    }
    return out;
  };
  const std::string utf8Body =
      "<meta><fits><origin>Lab \xC3\xA9t\xC3\xA9</origin><crpix1>3.5</crpix1></fits></meta>";
  struct Case {
    const char* Name;
    std::string Xml;
    const char* Origin;
  };
  const Case cases[] = {
      {"trailing NUL",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + utf8Body + std::string("\n\0", 2),
       "Lab \xC3\xA9t\xC3\xA9"},
      {"NULs and blanks", utf8Body + std::string("\0\0 \r\n\0", 6), "Lab \xC3\xA9t\xC3\xA9"},
      {"byte-order mark", "\xEF\xBB\xBF" + utf8Body, "Lab \xC3\xA9t\xC3\xA9"},
      {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body,
       "Lab \xC3\xA9t\xC3\xA9"},
      {"UTF-16 with a NUL pair",
       utf16le("<meta><fits><origin>Lab</origin><crpix1>3.5</crpix1></fits></meta>\n") +
           std::string("\0\0", 2),
       "Lab"},
  };
  for (const Case& c : cases) {
    FitsHeader h;
    std::string reason;
    ASSERT_TRUE(Jp2FitsHeader(kSignature + Box("xml ", c.Xml), h, reason))
        << c.Name << ": " << reason;
    EXPECT_EQ(h.Number("CRPIX1"), 3.5) << c.Name;
    ASSERT_NE(h.Find("ORIGIN"), nullptr) << c.Name;
    EXPECT_EQ(*h.Find("ORIGIN"), c.Origin) << c.Name;
  }
  // A NUL inside the document is still an error, as is text after it.
  for (const std::string& broken :
       {utf8Body.substr(0, 20) + std::string("\0", 1) + utf8Body.substr(20),
        utf8Body + std::string("\0trailing", 9)}) {
    FitsHeader h;
    std::string reason;
    EXPECT_FALSE(Jp2FitsHeader(kSignature + Box("xml ", broken), h, reason));
    EXPECT_NE(reason.find("malformed XML box"), std::string::npos) << reason;
  }
}

TEST(Jp2Header, BoxesOfTheFile) {
  const std::string xml = "<meta><fits><crpix1>3.5</crpix1></fits></meta>";
  const std::string ftyp = Box("ftyp", std::string("jp2 \0\0\0\0jp2 ", 12));
  FitsHeader h;
  std::string reason;
  // The XML box before the codestream, a codestream box running to the
  // end (length 0), an extended length (1).
  std::string file =
      kSignature + ftyp + Box("xml ", xml) + std::string("\0\0\0\0jp2c", 8) + "codestream bytes";
  ASSERT_TRUE(Jp2FitsHeader(file, h, reason)) << reason;
  EXPECT_EQ(h.Number("CRPIX1"), 3.5);
  std::string extended = kSignature + std::string("\0\0\0\x01xml ", 8);
  const std::uint64_t total = 16 + xml.size();
  for (int shift = 56; shift >= 0; shift -= 8) {
    extended.push_back(static_cast<char>((total >> shift) & 0xFF));
  }
  extended += xml;
  ASSERT_TRUE(Jp2FitsHeader(extended, h, reason)) << reason;
  EXPECT_EQ(h.Number("CRPIX1"), 3.5);
  // No XML box: no cards, no error.
  ASSERT_TRUE(Jp2FitsHeader(kSignature + ftyp, h, reason)) << reason;
  EXPECT_TRUE(h.Cards.empty());
  EXPECT_EQ(JpegKindOf(file), Jpeg2000Kind::kJp2);
  EXPECT_EQ(JpegKindOf(std::string("\xFF\x4F\xFF\x51\x00", 5)), Jpeg2000Kind::kCodestream);
  EXPECT_EQ(JpegKindOf("\x89PNG\r\n\x1a\n"), Jpeg2000Kind::kNone);
}

// An XML box past its bound (a 17 MiB comment: 200 MB once took 33 s) is
// refused before it is parsed; entity expansion is refused by expat's
// amplification bound, as set here, long before the library's default
// threshold of 8 MiB of output.
TEST(Jp2Header, XmlBombsAreRefused) {
  struct Case {
    const char* Name;
    std::string Xml;
    const char* Said;
  };
  std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"" + std::string(1000, 'x') + "\">";
  for (int i = 1; i < 6; ++i) {
    const std::string e = std::string(1, static_cast<char>('a' + i));
    const std::string prev = std::string(1, static_cast<char>('a' + i - 1));
    std::string value;
    for (int k = 0; k < 10; ++k) value += "&" + prev + ";";
    laughs += "<!ENTITY " + e + " \"" + value + "\">";
  }
  laughs += "]><meta><fits><origin>&f;</origin></fits></meta>";  // 10^5 x 1000 bytes
  const Case cases[] = {
      {"comment", "<meta><!--" + std::string(17 << 20, 'x') + "--><fits></fits></meta>",
       "an XML box of 17 MiB, larger than the 16 MiB"},
      {"entities", laughs, "malformed XML box (line 1: limit on input amplification factor"},
  };
  for (const Case& c : cases) {
    FitsHeader h;
    std::string reason;
    EXPECT_FALSE(Jp2FitsHeader(kSignature + Box("xml ", c.Xml), h, reason)) << c.Name;
    EXPECT_EQ(reason.rfind(c.Said, 0), 0u) << c.Name << ": " << reason;
    EXPECT_TRUE(h.Cards.empty());
  }
}

TEST(Jp2Header, BrokenBoxesAndXml) {
  const std::string xml = "<meta><fits><crpix1>3.5</crpix1></fits></meta>";
  struct Case {
    const char* Name;
    std::string File;
    const char* Said;
  };
  const std::string good = kSignature + Box("xml ", xml);
  const Case cases[] = {
      {"box past the end", good.substr(0, good.size() - 5), "truncated JPEG 2000 file (the 'xml'"},
      {"box header cut", good + std::string("\0\0", 2), "box header runs past the end"},
      {"length below its header", kSignature + std::string("\0\0\0\x04xml ", 8), "truncated"},
      {"mismatched tag", kSignature + Box("xml ", "<fits><crpix1>1</crpix2></fits>"),
       "malformed XML box (line 1: mismatched tag)"},
      {"unclosed", kSignature + Box("xml ", "<fits>\n<crpix1>1"), "malformed XML box (line 2"},
      {"bad entity", kSignature + Box("xml ", "<fits><a>&nope;</a></fits>"), "malformed XML"},
      {"not XML", kSignature + Box("xml ", "\x01\x02 binary"), "malformed XML"},
  };
  for (const Case& c : cases) {
    FitsHeader h;
    std::string reason;
    EXPECT_FALSE(Jp2FitsHeader(c.File, h, reason)) << c.Name;
    EXPECT_NE(reason.find(c.Said), std::string::npos) << c.Name << ": " << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << c.Name;
    EXPECT_TRUE(h.Cards.empty()) << c.Name;
  }
}

}  // namespace
}  // namespace vorla::imaging::test

// Image sizes read from headers alone: each format the general loader would decode gives the
// size it would allocate, and formats whose size is not read, or damaged headers, give none.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_image_header.h"
#include "platform/image_header.h"
#include "support/hostile_media.h"
#include "support/image_bytes.h"

namespace {

using namespace testsupport;

Bytes Png(uint32_t w, uint32_t h) {
  Bytes b = Of("\x89PNG\r\n\x1A\n");
  Be32(b, 13);
  for (char c : std::string("IHDR")) b.push_back(c);
  Be32(b, w);
  Be32(b, h);
  for (uint8_t v : {1, 0, 0, 0, 0}) b.push_back(v);
  return b;
}

// The logical screen, then one frame at (x, y) of fw x fh with a few bytes of data.
Bytes Gif(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint32_t fw, uint32_t fh) {
  Bytes b = Of("GIF89a");
  Le16(b, w);
  Le16(b, h);
  for (uint8_t v : {0, 0, 0}) b.push_back(v);
  for (uint8_t v : {0x21, 0xF9, 4, 0, 0, 0, 0, 0}) b.push_back(v);  // a graphic control extension
  b.push_back(0x2C);
  Le16(b, x);
  Le16(b, y);
  Le16(b, fw);
  Le16(b, fh);
  for (uint8_t v : {0, 2, 2, 0x4C, 0x01, 0, 0x3B}) b.push_back(v);
  return b;
}

// An APP0 segment, then the frame (or the scan, when `scanFirst`).
Bytes Jpeg(uint32_t w, uint32_t h, bool scanFirst = false) {
  Bytes b{0xFF, 0xD8, 0xFF, 0xE0};
  Be16(b, 6);
  for (char c : std::string("JFIF")) b.push_back(c);
  if (scanFirst) b.insert(b.end(), {0xFF, 0xDA, 0, 2});
  b.insert(b.end(), {0xFF, 0xFF, 0xC2});  // a fill byte, then a progressive frame
  Be16(b, 11);
  b.push_back(8);
  Be16(b, h);
  Be16(b, w);
  b.insert(b.end(), {1, 1, 0x11, 0});
  return b;
}

Bytes Tiff(bool little, uint32_t w, uint32_t h) {
  return TiffOf(little, {{{256, 3, 1, w}, {257, 4, 1, h}}});  // SHORT width, LONG length
}

// A JPEG frame of w x h, then `scans` scans of a few bytes of entropy-coded data each (with a
// stuffed zero and a restart marker, which do not end the data), then the end marker.
Bytes JpegScans(uint32_t w, uint32_t h, int scans) {
  Bytes b = Jpeg(w, h);
  for (int i = 0; i < scans; ++i) {
    b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0});
    b.insert(b.end(), {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56});
  }
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

Bytes Riff(const std::string& chunk, const Bytes& body) {
  Bytes b = Of("RIFF");
  Le32(b, static_cast<uint32_t>(12 + body.size()));
  for (char c : "WEBP" + chunk) b.push_back(c);
  Le32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

struct Case {
  const char* name;
  Bytes bytes;
  dxi::ImageFormat format;  // kUnknown: no size
  int64_t width, height;
};

std::vector<Case> Cases() {
  using F = dxi::ImageFormat;
  Bytes vp8x{0, 0, 0, 0};
  for (uint8_t v : {0xE7, 0x03, 0x00, 0xCF, 0x07, 0x00}) vp8x.push_back(v);  // 1000 x 2000
  Bytes vp8l{0x2F};
  Le32(vp8l, (99u) | (49u << 14));  // 100 x 50
  Bytes vp8{0x10, 0, 0, 0x9D, 0x01, 0x2A};
  Le16(vp8, 320);
  Le16(vp8, 240);
  Bytes qoi = Of("qoif");
  Be32(qoi, 70000);
  Be32(qoi, 3);
  qoi.insert(qoi.end(), {4, 0});
  Bytes pcx{0x0A, 5, 1, 8};
  for (uint32_t v : {10u, 20u, 109u, 69u}) Le16(pcx, v);  // 100 x 50
  Bytes core = Of("BM");
  Le32(core, 30), Le32(core, 0), Le32(core, 26), Le32(core, 12), Le16(core, 7), Le16(core, 9);
  Bytes pngNotIhdr = Png(5, 5);
  pngNotIhdr[12] = 'X';
  return {
      {"PNG", Png(16384, 16384), F::kPng, 16384, 16384},
      {"BMP", BmpHeader(30000, 30000), F::kBmp, 30000, 30000},
      {"BMP from the top", BmpHeader(3, -4), F::kBmp, 3, 4},
      {"BMP core header", core, F::kBmp, 7, 9},
      {"GIF screen", Gif(65535, 65535, 0, 0, 1, 1), F::kGif, 65535, 65535},
      {"GIF frame past the screen", Gif(1, 1, 10, 20, 65535, 30), F::kGif, 65545, 50},
      // The decoder skips an empty frame and stray bytes and reads the next ",": so does the size.
      {"GIF empty frame, then a large one",
       [] {
         Bytes b = Gif(2, 2, 0, 2, 128, 0);
         b.resize(b.size() - 1);  // no trailer
         for (uint8_t v : {0x2C, 0, 0, 0, 0, 0x26, 0x63, 0x72, 0x63, 0x3A, 0}) b.push_back(v);
         return b;
       }(),
       F::kGif, 25382, 25458},
      {"GIF stray byte before its frame",
       [] {
         Bytes b = Gif(2, 2, 0, 0, 1, 1);
         b.insert(b.begin() + 13, 0x01);
         b[27] = 0xC0, b[28] = 0x7D;  // the frame's width, one byte further on
         return b;
       }(),
       F::kGif, 32192, 2},
      {"JPEG", Jpeg(300, 200), F::kJpeg, 300, 200},
      {"TIFF little-endian", Tiff(true, 5, 600), F::kTiff, 5, 600},
      {"TIFF big-endian", Tiff(false, 5, 600), F::kTiff, 5, 600},
      // The decoder reads the first directory alone.
      {"TIFF of two directories, the second larger",
       TiffOf(true, {{{256, 3, 1, 4}, {257, 3, 1, 3}}, {{256, 4, 1, 40000}, {257, 4, 1, 40000}}}), F::kTiff, 4, 3},
      {"TIFF of RGB, 16 bits a sample", TiffOf(true, {{{256, 3, 1, 7}, {257, 3, 1, 8}, {258, 3, 2, 16}, {277, 3, 1, 2}}}),
       F::kTiff, 7, 8},
      {"TIFF tiled past its sides", TiffOf(false, {{{256, 3, 1, 100}, {257, 3, 1, 5000}, {322, 3, 1, 1024}, {323, 3, 1, 5008}}}),
       F::kTiff, 100, 5000},
      {"JPEG of ten scans", JpegScans(2048, 2048, 10), F::kJpeg, 2048, 2048},
      {"JPEG of stray bytes between its scans",
       [] {
         Bytes b = JpegScans(30, 20, 2);
         b.insert(b.begin() + 24, {0x00, 0x01, 0x02});  // behind the frame
         return b;
       }(),
       F::kJpeg, 30, 20},
      {"WebP extended", Riff("VP8X", vp8x), F::kWebp, 1000, 2000},
      {"WebP lossless", Riff("VP8L", vp8l), F::kWebp, 100, 50},
      {"WebP lossy", Riff("VP8 ", vp8), F::kWebp, 320, 240},
      {"QOI", qoi, F::kQoi, 70000, 3},
      {"PNM with a comment", Of("P6\n# made here\n 12\t34\n255\n"), F::kPnm, 12, 34},
      {"PCX", pcx, F::kPcx, 100, 50},
      // The PNG decoder takes it by its signature, whatever later bytes hold.
      {"PNG holding an SVG's letters", [] { Bytes b = Png(6, 4); for (char c : std::string("<svg>")) b.push_back(c); return b; }(),
       F::kPng, 6, 4},
      // No size: refused.
      {"PNG of width 0", Png(0, 5), F::kUnknown, 0, 0},
      {"PNG without its IHDR first", pngNotIhdr, F::kUnknown, 0, 0},
      {"PNG signature alone", Of("\x89PNG\r\n\x1A\n"), F::kUnknown, 0, 0},
      {"BMP cut in its header", [] { Bytes b = BmpHeader(5, 5); b.resize(20); return b; }(), F::kUnknown, 0, 0},
      {"JPEG scan before any frame", Jpeg(300, 200, true), F::kUnknown, 0, 0},
      // Readers disagree on which of two sides counts: neither is taken.
      {"TIFF naming its width twice", TiffOf(true, {{{256, 3, 1, 40000}, {256, 3, 1, 1}, {257, 3, 1, 1}}}), F::kUnknown, 0, 0},
      {"TIFF naming its length twice", TiffOf(false, {{{256, 3, 1, 1}, {257, 4, 1, 1}, {257, 4, 1, 40000}}}), F::kUnknown, 0, 0},
      {"TIFF side of two values", TiffOf(true, {{{256, 3, 2, 7}, {257, 3, 1, 7}}}), F::kUnknown, 0, 0},
      {"TIFF of 1000 samples a pixel", TiffOf(true, {{{256, 3, 1, 7}, {257, 3, 1, 7}, {258, 3, 1, 16}, {277, 3, 1, 1000}}}),
       F::kUnknown, 0, 0},
      {"TIFF tile larger than its image", TiffOf(true, {{{256, 3, 1, 1}, {257, 3, 1, 1}, {322, 4, 1, 65536}, {323, 4, 1, 16}}}),
       F::kUnknown, 0, 0},
      {"JPEG of 65 scans", JpegScans(16, 16, 65), F::kUnknown, 0, 0},
      {"JPEG of 17 full-size scans", JpegScans(8192, 8192, 17), F::kUnknown, 0, 0},
      {"ICO", Of(std::string("\0\0\1\0\1\0\0\0", 8)), F::kUnknown, 0, 0},
      {"SVG", Of("<?xml version=\"1.0\"?><svg width=\"99999\" height=\"99999\"/>"), F::kUnknown, 0, 0},
      {"BMP holding an SVG", [] { Bytes b = BmpHeader(2, 2); for (char c : std::string("<svg>")) b.push_back(c); return b; }(),
       F::kUnknown, 0, 0},
      {"XPM", Of("/* XPM */\nstatic char* x[] = {\"1 1 1 1\"};"), F::kUnknown, 0, 0},
      {"text", Of("hello, world"), F::kUnknown, 0, 0},
      {"empty", Bytes{}, F::kUnknown, 0, 0},
  };
}

TEST(ImageHeader, EachFormatGivesTheSizeItDecodesTo) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    dxi::ImageHeader header;
    const bool read = dxi::ReadImageHeader(c.bytes.data(), c.bytes.size(), &header);
    ASSERT_EQ(read, c.format != dxi::ImageFormat::kUnknown);
    int64_t w = -1, h = -1;
    EXPECT_EQ(DxReadImageHeader(c.bytes.data(), c.bytes.size(), &w, &h), read ? 0 : -1);
    if (!read) continue;
    EXPECT_EQ(header.format, c.format);
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

// Every prefix of every case: a truncated header never reads past the bytes given (the
// sanitizer's check) and never gives a larger size than the whole header.
TEST(ImageHeader, TruncatedHeadersStayInTheirBytes) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (size_t n = 0; n < c.bytes.size(); ++n) {
      const Bytes cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
      dxi::ImageHeader header;
      if (dxi::ReadImageHeader(cut.data(), cut.size(), &header) && c.format != dxi::ImageFormat::kUnknown) {
        EXPECT_LE(header.width, std::max<int64_t>(c.width, 1)) << n;
        EXPECT_LE(header.height, std::max<int64_t>(c.height, 1)) << n;
      }
    }
  }
}

}  // namespace

// Image and movie files made to cost their reader far more than their size, put together
// byte by byte (a PNG's image data through zlib): the fixtures of the decoders' bounds, in
// the tests and in the benchmarks.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Beside this file: the benchmarks include it by its path.
#include "byte_append.h"
#include "image_bytes.h"

namespace testsupport {

// One TIFF directory entry: a tag, its type (3 SHORT, 4 LONG), its count and its value.
struct TiffEntry {
  uint32_t tag, type, count, value;
};

// A TIFF whose bytes from offset 8 are `pixels`, then its directories chained one after the
// other, each with its entries as given (a strip at offset 8 is the pixels).
inline Bytes TiffOf(bool little, const std::vector<std::vector<TiffEntry>>& directories, const Bytes& pixels = {}) {
  Bytes b = little ? Of(std::string("II*\0", 4)) : Of(std::string("MM\0*", 4));
  auto u16 = [&](uint32_t v) { little ? Le16(b, v) : Be16(b, v); };
  auto u32 = [&](uint32_t v) { little ? Le32(b, v) : Be32(b, v); };
  u32(static_cast<uint32_t>(8 + (pixels.size() + 1) / 2 * 2));
  b.insert(b.end(), pixels.begin(), pixels.end());
  if (b.size() % 2) b.push_back(0);
  for (size_t d = 0; d < directories.size(); ++d) {
    u16(static_cast<uint32_t>(directories[d].size()));
    for (const TiffEntry& e : directories[d]) {
      u16(e.tag), u16(e.type), u32(e.count);
      if (e.type == 3) {
        u16(e.value), u16(0);
      } else {
        u32(e.value);
      }
    }
    u32(d + 1 < directories.size() ? static_cast<uint32_t>(b.size() + 4) : 0);
  }
  return b;
}

// The entries of an uncompressed 8-bit grey image of w x h whose one strip is at offset 8.
inline std::vector<TiffEntry> GreyTiffDirectory(uint32_t w, uint32_t h) {
  return {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, 8},     {259, 3, 1, 1},
          {262, 3, 1, 1}, {273, 4, 1, 8}, {277, 3, 1, 1},     {278, 4, 1, h},
          {279, 4, 1, w * h}};
}

// A grey progressive JPEG of w x h whose one scan (the DC coefficients, first pass) comes
// `scans` times, each without entropy-coded data: the decoder walks every block of the image
// for each copy, reading the missing data as zeros.
inline Bytes ProgressiveJpeg(uint32_t w, uint32_t h, int scans) {
  Bytes b;
  AppendBytes(b, {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0});
  b.resize(b.size() + 64, 1);              // a flat quantisation table
  AppendBytes(b, {0xFF, 0xC2, 0, 11, 8});  // a progressive frame of one component
  Be16(b, h);
  Be16(b, w);
  AppendBytes(b, {1, 1, 0x11, 0});
  AppendBytes(b, {0xFF, 0xC4, 0, 20, 0x00, 1});  // a DC table of one code, "0", for 0
  b.resize(b.size() + 15, 0);
  b.push_back(0);
  for (int i = 0; i < scans; ++i) AppendBytes(b, {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 0, 0});
  AppendBytes(b, {0xFF, 0xD9});
  return b;
}

inline void PngChunk(Bytes& png, const char* type, const Bytes& data) {
  Be32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Be32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

enum class TailedPng { kRgba, kInterlacedRgba, kGreyKeyed };

// A 1 x 1 PNG whose image data goes on past its one row with tailMiB MiB of deflated zeros
// (about a thousandth of that in bytes); the stream ends properly after them. Its pixel is
// transparent black: RGBA, RGBA interlaced (the one row is the first pass's, the others are
// empty), or grey 0 with grey 0 as its transparent value.
inline Bytes PngWithTail(uint32_t tailMiB, TailedPng kind = TailedPng::kRgba) {
  const size_t rowBytes = kind == TailedPng::kGreyKeyed ? 2 : 5;
  z_stream z{};
  deflateInit(&z, 9);
  auto deflated = [&z](const Bytes& in, int flush) {
    Bytes out(deflateBound(&z, static_cast<uLong>(in.size())) + 64);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  // After a full flush the stream starts afresh, so every MiB of zeros deflates alike.
  Bytes data = deflated(Bytes(rowBytes, 0), Z_FULL_FLUSH);
  const Bytes mib = deflated(Bytes(size_t{1} << 20, 0), Z_FULL_FLUSH);
  for (uint32_t i = 0; i < tailMiB; ++i) data.insert(data.end(), mib.begin(), mib.end());
  Bytes end = deflated({}, Z_FINISH);
  deflateEnd(&z);
  // The stream's check value gives way to that of the row and the tail, all zeros: the sum
  // stays 1, the sum of sums is the length.
  end.erase(end.end() - 4, end.end());
  Be32(end, static_cast<uint32_t>((((uint64_t{tailMiB} << 20) + rowBytes) % 65521) << 16 | 1));
  data.insert(data.end(), end.begin(), end.end());

  Bytes png = Of("\x89PNG\r\n\x1A\n");
  Bytes ihdr;
  Be32(ihdr, 1), Be32(ihdr, 1);
  const uint8_t colourType = kind == TailedPng::kGreyKeyed ? 0 : 6;
  ihdr.insert(ihdr.end(), {8, colourType, 0, 0, static_cast<uint8_t>(kind == TailedPng::kInterlacedRgba ? 1 : 0)});
  PngChunk(png, "IHDR", ihdr);
  if (kind == TailedPng::kGreyKeyed) PngChunk(png, "tRNS", Bytes{0, 0});
  PngChunk(png, "IDAT", data);
  PngChunk(png, "IEND", {});
  return png;
}

// A baseline grey JPEG frame of w x h (the decoder's default Huffman tables) whose first four
// blocks are flat and whose other blocks are missing.
inline Bytes JpegFrame(uint32_t w, uint32_t h) {
  Bytes b;
  AppendBytes(b, {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0});
  b.resize(b.size() + 64, 1);
  AppendBytes(b, {0xFF, 0xC0, 0, 11, 8});
  Be16(b, h);
  Be16(b, w);
  AppendBytes(b, {1, 1, 0x11, 0});
  AppendBytes(b, {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0});
  AppendBytes(b, {0x28, 0xA2, 0x8A});  // four blocks of DC difference 0, then the block's end
  AppendBytes(b, {0xFF, 0xD9});
  return b;
}

inline void Fourcc(Bytes& b, const char* code) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(code[i]));
}
inline void RiffChunk(Bytes& b, const char* id, const Bytes& data) {
  Fourcc(b, id);
  Le32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() % 2) b.push_back(0);
}
inline Bytes RiffList(const char* type, const Bytes& body) {
  Bytes b;
  Fourcc(b, "LIST");
  Le32(b, static_cast<uint32_t>(body.size() + 4));
  Fourcc(b, type);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// An AVI of `frames` copies of one Motion-JPEG frame at 25 frames a second, its headers
// naming a frame size of w x h (whatever the frame itself says), with an index.
inline Bytes MotionJpegAvi(uint32_t w, uint32_t h, const Bytes& frame, int frames) {
  Bytes avih;
  for (uint32_t v : {40000u, 0u, 0u, 0x10u, static_cast<uint32_t>(frames), 0u, 1u, 0u, w, h, 0u, 0u, 0u, 0u}) Le32(avih, v);
  Bytes strh;
  Fourcc(strh, "vids"), Fourcc(strh, "MJPG");
  Le32(strh, 0), Le16(strh, 0), Le16(strh, 0);
  for (uint32_t v : {0u, 1u, 25u, 0u, static_cast<uint32_t>(frames), 0u, 0xFFFFFFFFu, 0u}) Le32(strh, v);
  Le16(strh, 0), Le16(strh, 0), Le16(strh, w), Le16(strh, h);
  Bytes strf;
  Le32(strf, 40), Le32(strf, w), Le32(strf, h), Le16(strf, 1), Le16(strf, 24);
  Fourcc(strf, "MJPG");
  for (uint32_t v : {w * h * 3, 0u, 0u, 0u, 0u}) Le32(strf, v);
  Bytes strl;
  RiffChunk(strl, "strh", strh);
  RiffChunk(strl, "strf", strf);
  Bytes hdrl;
  RiffChunk(hdrl, "avih", avih);
  const Bytes list = RiffList("strl", strl);
  hdrl.insert(hdrl.end(), list.begin(), list.end());

  Bytes movi, index;
  for (int i = 0; i < frames; ++i) {
    Fourcc(index, "00dc");
    Le32(index, 0x10);
    Le32(index, static_cast<uint32_t>(movi.size() + 4));  // from the list's type
    Le32(index, static_cast<uint32_t>(frame.size()));
    RiffChunk(movi, "00dc", frame);
  }
  Bytes body;
  Fourcc(body, "AVI ");
  for (const Bytes& part : {RiffList("hdrl", hdrl), RiffList("movi", movi)}) body.insert(body.end(), part.begin(), part.end());
  RiffChunk(body, "idx1", index);
  Bytes avi;
  Fourcc(avi, "RIFF");
  Le32(avi, static_cast<uint32_t>(body.size()));
  avi.insert(avi.end(), body.begin(), body.end());
  return avi;
}

}  // namespace testsupport

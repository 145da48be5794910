#include "platform/image_header.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/dx_image_header.h"

namespace dxi {

namespace {

// Answers false with the bound that refused the header (the bounds: dx_image_header.h).
bool Refused(ImageHeader* out, DxImageRefusal refusal) {
  out->refusal = refusal;
  return false;
}

// The bytes of a file, read with bounds: every read past the end answers 0 and marks the
// view short, so a truncated header is told from a real one.
class Bytes {
 public:
  Bytes(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
  size_t size() const { return size_; }
  bool Has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
  uint8_t U8(size_t at) const { return Has(at, 1) ? data_[at] : 0; }
  uint32_t Le16(size_t at) const { return Has(at, 2) ? data_[at] | (uint32_t{data_[at + 1]} << 8) : 0; }
  uint32_t Be16(size_t at) const { return Has(at, 2) ? (uint32_t{data_[at]} << 8) | data_[at + 1] : 0; }
  uint32_t Le24(size_t at) const { return Has(at, 3) ? Le16(at) | (uint32_t{data_[at + 2]} << 16) : 0; }
  uint32_t Le32(size_t at) const { return Has(at, 4) ? Le16(at) | (Le16(at + 2) << 16) : 0; }
  uint32_t Be32(size_t at) const { return Has(at, 4) ? (Be16(at) << 16) | Be16(at + 2) : 0; }
  bool Starts(std::string_view magic, size_t at = 0) const {
    return Has(at, magic.size()) && std::memcmp(data_ + at, magic.data(), magic.size()) == 0;
  }
  // The first `value` at or after `at`; size() when there is none.
  size_t Find(uint8_t value, size_t at) const {
    if (at >= size_) return size_;
    const void* found = std::memchr(data_ + at, value, size_ - at);
    return found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - data_) : size_;
  }
  bool Contains(std::string_view text, size_t within) const {
    const std::string_view all(reinterpret_cast<const char*>(data_), std::min(size_, within));
    return all.find(text) != std::string_view::npos;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

bool Sized(ImageHeader* out, ImageFormat format, int64_t width, int64_t height) {
  if (width < 1 || height < 1) return false;
  *out = ImageHeader{format, width, height};
  return true;
}

// IHDR must be the first chunk.
bool Png(const Bytes& b, ImageHeader* out) {
  if (!b.Starts("IHDR", 12) || !b.Has(16, 8)) return false;
  const uint32_t w = b.Be32(16), h = b.Be32(20);
  if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
  return Sized(out, ImageFormat::kPng, w, h);
}

// The info header's size tells the kind: 12 bytes is the old core header with 16-bit
// sides, anything larger has 32-bit sides and a negative height for rows from the top.
bool Bmp(const Bytes& b, ImageHeader* out) {
  const uint32_t infoSize = b.Le32(14);
  if (infoSize == 12) {
    if (!b.Has(18, 4)) return false;
    return Sized(out, ImageFormat::kBmp, b.Le16(18), b.Le16(20));
  }
  if (infoSize < 16 || !b.Has(18, 8)) return false;
  const int64_t w = static_cast<int32_t>(b.Le32(18));
  const int64_t h = static_cast<int32_t>(b.Le32(22));
  return Sized(out, ImageFormat::kBmp, w, h < 0 ? -h : h);
}

// The logical screen, then every frame's descriptor: the blocks are walked to the trailer.
// The decoder steps over stray bytes to the next "," and goes on after a frame it cannot
// read, so when the walk meets anything irregular (a stray byte, an empty frame, no trailer
// before the end) every "," after the screen counts as a frame it might read.
bool Gif(const Bytes& b, ImageHeader* out) {
  if (!b.Has(6, 7)) return false;
  int64_t w = b.Le16(6), h = b.Le16(8);
  size_t at = 13;
  if (b.U8(10) & 0x80) at += size_t{3} << ((b.U8(10) & 7) + 1);
  const size_t firstBlock = at;
  auto skipSubBlocks = [&b](size_t at) {
    while (b.Has(at, 1)) {
      const uint8_t n = b.U8(at);
      at += 1 + size_t{n};
      if (n == 0) return at;
    }
    return b.size() + 1;
  };
  auto frame = [&b, &w, &h](size_t at) {
    w = std::max<int64_t>(w, int64_t{b.Le16(at + 1)} + b.Le16(at + 5));
    h = std::max<int64_t>(h, int64_t{b.Le16(at + 3)} + b.Le16(at + 7));
    return b.Le16(at + 5) != 0 && b.Le16(at + 7) != 0;
  };
  bool regular = false;
  while (b.Has(at, 1)) {
    const uint8_t block = b.U8(at);
    if (block == 0x3B) {  // trailer
      regular = true;
      break;
    }
    if (block == 0x21) {  // extension: label, then sub-blocks
      at = skipSubBlocks(at + 2);
    } else if (block == 0x2C && b.Has(at, 10)) {  // image descriptor
      if (!frame(at)) break;
      const uint8_t flags = b.U8(at + 9);
      at += 10;
      if (flags & 0x80) at += size_t{3} << ((flags & 7) + 1);
      at = skipSubBlocks(at + 1);  // the code size, then the data
    } else {
      break;
    }
  }
  if (!regular) {
    for (size_t i = firstBlock; b.Has(i, 10); ++i)
      if (b.U8(i) == 0x2C) frame(i);
  }
  return Sized(out, ImageFormat::kGif, w, h);
}

// The first start-of-frame marker's sides (markers before it are skipped by their lengths),
// then the scans behind it are counted: a progressive decoder walks the whole image once for
// each scan, so a file repeating a scan thousands of times costs thousands of decodes. A file
// of more scans than encoders make, or whose scans would walk more pixels in all than
// kMostJpegScanPixels, is not decoded.
bool Jpeg(const Bytes& b, ImageHeader* out) {
  size_t at = 2;
  int64_t w = 0, h = 0;
  int scans = 0;
  while (b.Has(at, 2)) {
    if (b.U8(at) != 0xFF) {
      // Behind the frame the decoder steps over stray bytes to the next marker; so does the count.
      if (w == 0) return false;
      at = b.Find(0xFF, at);
      continue;
    }
    const uint8_t marker = b.U8(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9) break;  // the end
    if (marker == 0xDA && w == 0) return false;  // scan data before any frame
    const uint32_t length = b.Be16(at + 2);
    if (length < 2) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && w == 0) {
      if (!b.Has(at + 4, 5)) return false;
      h = b.Be16(at + 5);
      w = b.Be16(at + 7);
      if (w < 1 || h < 1) return false;
    }
    at += 2 + size_t{length};
    if (marker == 0xDA) {
      if (++scans > kMostJpegScans || scans * w * h > kMostJpegScanPixels)
        return Refused(out, DxImageRefusal::kTooManyScans);
      // The entropy-coded data runs to the next marker that is not a stuffed zero or a restart.
      for (at = b.Find(0xFF, at); b.Has(at, 2); at = b.Find(0xFF, at + 1)) {
        const uint8_t next = b.U8(at + 1);
        if (next != 0 && (next < 0xD0 || next > 0xD7)) break;
      }
    }
  }
  return w > 0 && Sized(out, ImageFormat::kJpeg, w, h);
}

// The fields of a TIFF directory that bound what its decoder allocates.
struct TiffFields {
  int64_t width = 0, length = 0;
  int64_t bitsPerSample = 1, samplesPerPixel = 1;
  int64_t tileWidth = 0, tileLength = 0;

  // The field a tag gives; null for the other tags.
  int64_t* Of(uint32_t tag) {
    switch (tag) {
      case 256: return &width;
      case 257: return &length;
      case 258: return &bitsPerSample;
      case 277: return &samplesPerPixel;
      case 322: return &tileWidth;
      case 323: return &tileLength;
      default: return nullptr;
    }
  }
};

// The first directory, the only one the decoder reads (it reads no other directory and no
// sub-image). Each field must be named once: readers disagree on which of two entries
// counts, so a directory naming one twice is not decoded; a side must be one SHORT or LONG.
// What the decoder allocates besides the image is bounded too: a strip or a tile of bits per
// sample times samples per pixel, at most kMostTiffBitsPerPixel, and a tile no larger than
// the image (to the next multiple of 16) or kMostTiffTileSide, whichever is larger.
bool Tiff(const Bytes& b, ImageHeader* out) {
  const bool little = b.Starts("II");
  auto u16 = [&](size_t at) { return little ? b.Le16(at) : b.Be16(at); };
  auto u32 = [&](size_t at) { return little ? b.Le32(at) : b.Be32(at); };
  if (u16(2) != 42) return false;  // BigTIFF (43) is not read
  const size_t dir = u32(4);
  if (!b.Has(dir, 2)) return false;
  const uint32_t count = u16(dir);
  TiffFields fields;
  std::vector<uint32_t> named;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = dir + 2 + size_t{i} * 12;
    if (!b.Has(entry, 12)) return false;
    const uint32_t tag = u16(entry), type = u16(entry + 2), values = u32(entry + 4);
    int64_t* field = fields.Of(tag);
    if (field == nullptr) continue;
    if (std::find(named.begin(), named.end(), tag) != named.end()) return Refused(out, DxImageRefusal::kFieldNamedTwice);
    named.push_back(tag);
    if (field == &fields.bitsPerSample && type == 3) {
      // One size a sample, in the entry for up to two, else where it points: the largest counts.
      if (values < 1 || values > 0xFFFF) return false;
      const size_t at = values <= 2 ? entry + 8 : u32(entry + 8);
      if (!b.Has(at, size_t{values} * 2)) return false;
      for (uint32_t v = 0; v < values; ++v) *field = std::max<int64_t>(v == 0 ? 0 : *field, u16(at + size_t{v} * 2));
    } else if (type == 3 && values == 1) {
      *field = u16(entry + 8);
    } else if (type == 4 && values == 1) {
      *field = u32(entry + 8);
    } else {
      return false;
    }
  }
  if (fields.bitsPerSample * fields.samplesPerPixel > kMostTiffBitsPerPixel)
    return Refused(out, DxImageRefusal::kWorkBufferTooLarge);
  auto tileFits = [](int64_t tile, int64_t side) {
    return tile <= std::max<int64_t>((side + 15) / 16 * 16, kMostTiffTileSide);
  };
  if (!tileFits(fields.tileWidth, fields.width) || !tileFits(fields.tileLength, fields.length))
    return Refused(out, DxImageRefusal::kWorkBufferTooLarge);
  return Sized(out, ImageFormat::kTiff, fields.width, fields.length);
}

bool Webp(const Bytes& b, ImageHeader* out) {
  if (b.Starts("VP8X", 12)) {
    if (!b.Has(24, 6)) return false;
    return Sized(out, ImageFormat::kWebp, int64_t{b.Le24(24)} + 1, int64_t{b.Le24(27)} + 1);
  }
  if (b.Starts("VP8L", 12)) {
    if (b.U8(20) != 0x2F || !b.Has(21, 4)) return false;
    const uint32_t bits = b.Le32(21);
    return Sized(out, ImageFormat::kWebp, int64_t{bits & 0x3FFF} + 1, int64_t{(bits >> 14) & 0x3FFF} + 1);
  }
  if (b.Starts("VP8 ", 12)) {
    if (!b.Starts("\x9D\x01\x2A", 23) || !b.Has(26, 4)) return false;
    return Sized(out, ImageFormat::kWebp, b.Le16(26) & 0x3FFF, b.Le16(28) & 0x3FFF);
  }
  return false;
}

bool Qoi(const Bytes& b, ImageHeader* out) {
  if (!b.Has(4, 8)) return false;
  return Sized(out, ImageFormat::kQoi, b.Be32(4), b.Be32(8));
}

// "P1".."P6", then width and height as decimal numbers between blanks and "#" comments.
bool Pnm(const Bytes& b, ImageHeader* out) {
  size_t at = 2;
  auto number = [&b, &at](int64_t* value) {
    for (;;) {
      while (b.Has(at, 1) && std::strchr(" \t\r\n\v\f", b.U8(at)) && b.U8(at) != 0) ++at;
      if (b.U8(at) != '#') break;
      while (b.Has(at, 1) && b.U8(at) != '\n' && b.U8(at) != '\r') ++at;
    }
    int64_t v = 0;
    const size_t start = at;
    while (b.Has(at, 1) && b.U8(at) >= '0' && b.U8(at) <= '9') {
      v = v * 10 + (b.U8(at) - '0');
      if (v > 0x7FFFFFFF) return false;
      ++at;
    }
    *value = v;
    return at > start;
  };
  int64_t w = 0, h = 0;
  if (!number(&w) || !number(&h)) return false;
  return Sized(out, ImageFormat::kPnm, w, h);
}

bool Pcx(const Bytes& b, ImageHeader* out) {
  if (!b.Has(4, 8)) return false;
  const int64_t w = int64_t{b.Le16(8)} - b.Le16(4) + 1;
  const int64_t h = int64_t{b.Le16(10)} - b.Le16(6) + 1;
  return Sized(out, ImageFormat::kPcx, w, h);
}

}  // namespace

bool ReadImageHeader(const void* bytes, size_t size, ImageHeader* out) {
  const Bytes b(bytes, size);
  if (!out) return false;
  *out = ImageHeader{};
  if (b.size() < 4) return false;
  // A PNG is told by its signature and decoded by the PNG decoder (or a loader that tests for
  // PNG before any format refused below), whatever its later bytes hold.
  if (b.Starts("\x89PNG\r\n\x1A\n")) return Png(b, out);
  // Formats whose size is not read: refused, whatever else the file looks like, since the
  // general loader may test for them before the formats below.
  if (b.Starts("ftyp", 4)) return false;                                                     // AVIF
  if (b.Starts(std::string_view("\0\0\1\0", 4)) || b.Starts(std::string_view("\0\0\2\0", 4))) return false;  // ICO, CUR
  if (b.Starts("\xFF\x0A") || b.Starts(std::string_view("\0\0\0\x0CJXL ", 8))) return false;  // JPEG XL
  if (b.Starts("FORM") || b.Starts("gimp xcf") || b.Starts("/* XPM */") || b.Starts("P7 332")) return false;
  if (b.Contains("<svg", 4096)) return false;  // SVG, drawn at a size of its own choosing
  // The formats read: each is told by its first bytes, and no two share them.
  if (b.Starts("BM")) return Bmp(b, out);
  if (b.Starts("GIF87a") || b.Starts("GIF89a")) return Gif(b, out);
  if (b.U8(0) == 0xFF && b.U8(1) == 0xD8) return Jpeg(b, out);
  if (b.U8(0) == 0x0A) return Pcx(b, out);
  if (b.U8(0) == 'P' && b.U8(1) >= '1' && b.U8(1) <= '6') return Pnm(b, out);
  if (b.Starts("qoif")) return Qoi(b, out);
  if (b.Starts(std::string_view("II*\0", 4)) || b.Starts(std::string_view("MM\0*", 4))) return Tiff(b, out);
  if (b.Starts("RIFF") && b.Starts("WEBP", 8)) return Webp(b, out);
  return false;
}

}  // namespace dxi

int DxReadImageHeader(const void* bytes, size_t size, int64_t* w, int64_t* h, DxImageRefusal* refusal) {
  dxi::ImageHeader header;
  const bool read = dxi::ReadImageHeader(bytes, size, &header);
  if (refusal) *refusal = header.refusal;
  if (!read) return -1;
  if (w) *w = header.width;
  if (h) *h = header.height;
  return 0;
}

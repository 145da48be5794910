#include "platform/png_image.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace dxi {

namespace {

// Deflate cannot make more than 1032 bytes out of one: a file whose declared size needs
// more pixel data than that is truncated, and is refused before its pixels are allocated.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr size_t kImageDataStep = 1024;

static_assert(std::endian::native == std::endian::little, "rows are written as B, G, R, A bytes");

struct Source {
  const uint8_t* bytes;
  size_t size;
  size_t at;
  // Set once the rows are being read: their count, and whether libpng deinterlaces them.
  png_uint_32 rows = 0;
  bool interlaced = false;
  bool rowsDone = false;
};

// After the last row libpng goes on inflating whatever image data follows, to find the
// stream's end: gigabytes of deflated zeros may follow one pixel. Once every row is in, the
// read that would feed it more stops the decode instead (the pixels are complete).
bool AllRowsRead(png_structp png, const Source& source) {
  if (source.rows == 0) return false;
  return source.interlaced ? png_get_current_pass_number(png) >= 7 : png_get_current_row_number(png) >= source.rows;
}

void ReadSource(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (AllRowsRead(png, *source)) {
    source->rowsDone = true;
    png_longjmp(png, 1);
  }
  if (count > source->size - source->at) png_error(png, "truncated");
  std::memcpy(out, source->bytes + source->at, count);
  source->at += count;
}

// A damaged file is an error of the load, not a line on stderr.
void SayNothing(png_structp, png_const_charp) {}
[[noreturn]] void Refuse(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// One decode: what it reads from, is allowed, and has made. libpng leaves ReadRows by
// longjmp on any error; everything made on the way is recorded here and freed by the
// caller.
struct Decode {
  Source source;
  PngLimits limits;
  PngCanvasMaker make;
  void* owner;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
  int width = 0, height = 0;
  int type = 0;
  bool transparentColour = false;
};

// The ARGB of each palette index, as the general loader converts it.
void PaletteColours(png_structp png, png_infop info, uint32_t colours[256]) {
  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &palette, &count) != PNG_INFO_PLTE) count = 0;
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  png_color_16p unused = nullptr;
  if (!png_get_valid(png, info, PNG_INFO_tRNS) || png_get_tRNS(png, info, &alphas, &alphaCount, &unused) == 0) {
    alphaCount = 0;
  }
  // One fully transparent entry among opaque ones is a colour key; anything else is alpha.
  int key = -1;
  bool keyed = true;
  for (int i = 0; i < alphaCount && keyed; ++i) {
    if (alphas[i] == 0 && key < 0) {
      key = i;
    } else if (alphas[i] != 255) {
      keyed = false;
    }
  }
  for (int i = 0; i < 256; ++i) {
    const uint32_t rgb = i < count ? (uint32_t{palette[i].red} << 16) | (uint32_t{palette[i].green} << 8) | palette[i].blue
                                   : 0;
    if (keyed) {
      colours[i] = i >= count ? 0 : i == key ? rgb : 0xFF000000u | rgb;
    } else {
      colours[i] = (uint32_t{i < alphaCount ? alphas[i] : png_byte{255}} << 24) | rgb;
    }
  }
}

// Palette rows were read as one index byte per pixel at the start of each row: widen them
// in place, from the right so that no index is overwritten before it is read.
void WidenIndices(const Decode& d, const uint32_t colours[256]) {
  for (int y = 0; y < d.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(d.rows[y]);
    const uint8_t* index = d.rows[y];
    for (int x = d.width - 1; x >= 0; --x) row[x] = colours[index[x]];
  }
}

// RGB with a transparent colour: that colour's pixels get alpha 0. The key is compared in
// bytes; 16-bit samples were cut to their high byte, while the key keeps its low byte.
void ClearKeyedColour(const Decode& d, const png_color_16& key) {
  const uint32_t rgb = (uint32_t{static_cast<uint8_t>(key.red)} << 16) |
                       (uint32_t{static_cast<uint8_t>(key.green)} << 8) | static_cast<uint8_t>(key.blue);
  for (int y = 0; y < d.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(d.rows[y]);
    for (int x = 0; x < d.width; ++x) {
      if ((row[x] & 0xFFFFFFu) == rgb) row[x] = rgb;
    }
  }
}

// Whether the image data (the IDAT chunks together) is no longer than rows of this many bytes
// can deflate to: the rows' filtered bytes (an interlaced image's seven passes add at most a
// filter byte and a partial byte a row each), as stored blocks with their headers, and the
// stream's own few bytes. Deflated data beyond that is data past the last row.
bool ImageDataFitsRows(const Source& source, png_uint_32 height, size_t rowBytes) {
  const uint64_t filtered = uint64_t{height} * (rowBytes + 1 + 14);
  const uint64_t most = filtered + filtered / 1024 * 5 + 1024;
  uint64_t data = 0;
  for (size_t at = 8; source.size - at >= 12;) {
    const uint8_t* chunk = source.bytes + at;
    const uint32_t length = png_get_uint_32(chunk);
    if (std::memcmp(chunk + 4, "IDAT", 4) == 0) data += length;
    if (std::memcmp(chunk + 4, "IEND", 4) == 0 || length > source.size - at - 12) break;
    at += size_t{length} + 12;
  }
  return data <= most;
}

// No object with a destructor may live in this function or the ones libpng calls back:
// errors leave by longjmp, and so does the read after the last row (rowsDone).
PngOutcome ReadRows(Decode* d) {
  if (setjmp(png_jmpbuf(d->png))) return d->source.rowsDone ? PngOutcome::kDecoded : PngOutcome::kFailed;
  png_set_read_fn(d->png, &d->source, ReadSource);
  // Image data is read in steps of this many bytes: what libpng holds when the last row is in
  // and inflates before it asks for more (a step of deflated zeros makes a thousand times
  // more).
  png_set_compression_buffer_size(d->png, kImageDataStep);
  png_set_user_limits(d->png, static_cast<png_uint_32>(d->limits.maxSide), static_cast<png_uint_32>(d->limits.maxSide));
  // Only the palette and the transparency are used: text, profiles and the rest are stepped
  // over unread (a compressed text chunk may inflate to megabytes, a thousand times over).
  png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(d->png, d->info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, interlace = 0;
  png_get_IHDR(d->png, d->info, &width, &height, &depth, &d->type, &interlace, nullptr, nullptr);
  const int type = d->type;
  if (width == 0 || height == 0 || width > static_cast<png_uint_32>(d->limits.maxSide) ||
      height > static_cast<png_uint_32>(d->limits.maxSide) ||
      int64_t{width} * height > d->limits.maxPixels) {
    return PngOutcome::kFailed;
  }
  const uint64_t leastPixelBytes = uint64_t{width} * height * png_get_channels(d->png, d->info) * depth / 8;
  if (leastPixelBytes / kMaxInflateRatio > d->source.size) return PngOutcome::kFailed;
  d->transparentColour = png_get_valid(d->png, d->info, PNG_INFO_tRNS) != 0;
  if (type == PNG_COLOR_TYPE_GRAY && d->transparentColour) {
    // The general loader inflates the image data to its end: it gets none past what the rows
    // can deflate to.
    return ImageDataFitsRows(d->source, height, png_get_rowbytes(d->png, d->info)) ? PngOutcome::kOtherLoader
                                                                                   : PngOutcome::kFailed;
  }

  png_set_strip_16(d->png);
  png_set_packing(d->png);
  png_set_interlace_handling(d->png);
  if (type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(d->png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d->png);
  if (type != PNG_COLOR_TYPE_PALETTE) {
    // B, G, R, A: the bytes of an ARGB word in memory.
    png_set_bgr(d->png);
    png_set_filler(d->png, 0xFF, PNG_FILLER_AFTER);
  }
  png_read_update_info(d->png, d->info);
  const size_t rowBytes = png_get_rowbytes(d->png, d->info);
  if (rowBytes > size_t{width} * 4) return PngOutcome::kFailed;

  d->width = static_cast<int>(width);
  d->height = static_cast<int>(height);
  const PngCanvas canvas = d->make(d->owner, d->width, d->height);
  if (!canvas.pixels || canvas.pitch < width) return PngOutcome::kFailed;
  d->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!d->rows) return PngOutcome::kFailed;
  for (png_uint_32 y = 0; y < height; ++y) d->rows[y] = reinterpret_cast<png_bytep>(canvas.pixels + canvas.pitch * y);
  d->source.interlaced = interlace != PNG_INTERLACE_NONE;
  d->source.rows = height;
  png_read_image(d->png, d->rows);
  return PngOutcome::kDecoded;
}

// The rows as read give the palette's indices and RGB without its transparent colour: both
// become ARGB here.
void FinishPixels(const Decode& d) {
  if (d.type == PNG_COLOR_TYPE_PALETTE) {
    uint32_t colours[256];
    PaletteColours(d.png, d.info, colours);
    WidenIndices(d, colours);
  } else if (d.type == PNG_COLOR_TYPE_RGB && d.transparentColour) {
    png_bytep unusedAlphas = nullptr;
    int unusedCount = 0;
    png_color_16p key = nullptr;
    if (png_get_tRNS(d.png, d.info, &unusedAlphas, &unusedCount, &key) != 0 && key) ClearKeyedColour(d, *key);
  }
}

}  // namespace

bool LooksLikePng(const void* bytes, size_t size) {
  return bytes && size >= 8 && png_sig_cmp(static_cast<png_const_bytep>(bytes), 0, 8) == 0;
}

PngOutcome DecodePng(const void* bytes, size_t size, const PngLimits& limits, PngCanvasMaker make, void* owner,
                     int* width, int* height) {
  if (!LooksLikePng(bytes, size)) return PngOutcome::kNotPng;
  Decode d{Source{static_cast<const uint8_t*>(bytes), size, 0}, limits, make, owner};
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, SayNothing);
  if (!d.png) return PngOutcome::kFailed;
  d.info = png_create_info_struct(d.png);
  const PngOutcome outcome = d.info ? ReadRows(&d) : PngOutcome::kFailed;
  if (outcome == PngOutcome::kDecoded) FinishPixels(d);
  std::free(d.rows);
  png_destroy_read_struct(&d.png, &d.info, nullptr);
  if (outcome == PngOutcome::kDecoded) {
    if (width) *width = d.width;
    if (height) *height = d.height;
  }
  return outcome;
}

}  // namespace dxi

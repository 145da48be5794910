// The PNG decoder against the general loader (SDL2_image, then a conversion to ARGB8888):
// PNGs of every kind written here with libpng decode to the same pixels byte for byte, and
// damaged ones fail without a crash.
#include "platform/png_image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "kit_fixture.h"

namespace {

// One PNG to write: its header, palette and transparency, and how its samples are chosen.
struct PngKind {
  // Shown in each test's trace; the test adds ", interlaced" for the copies that Kinds makes.
  const char* name;
  int width, height;
  // A libpng PNG_COLOR_TYPE_* value. Channels, Samples and WritePng all branch on it.
  int colourType;
  // Bits per sample. It sets the sample ceiling for non-palette kinds, and it sets how WritePng
  // packs samples into a row.
  int depth;
  bool interlaced = false;
  int paletteSize = 0;                 // entries written to PLTE (palette kinds)
  // A list shorter than the palette leaves the later entries opaque, as PNG defines. For example,
  // {0} makes only index 0 transparent.
  std::vector<uint8_t> paletteAlphas{};  // tRNS of a palette
  bool transparentColour = false;      // tRNS of grey or RGB: the colour below
  png_color_16 colour{};               // its samples (16 bit where the depth is 16)
  int indexCeiling = 0;                // palette indices drawn below this (0: the palette size)
};

// Samples per pixel. A palette pixel is one index, and RGBA falls to the default of 4.
int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

// A fixed hash of a sample's place, so that every run writes the same picture.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t c) {
  // Mixes the three coordinates so that neighbouring pixels and channels get unrelated values.
  // Samples also passes channel numbers 8 and 9, past any real channel, as separate draws for the
  // transparency choices.
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 1) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// The samples of pixel (x, y): each channel below 2^depth; one pixel in four is the
// transparent colour, so that the key is met.
std::vector<uint32_t> Samples(const PngKind& k, int x, int y) {
  const int channels = Channels(k.colourType);
  // Samples are drawn modulo this ceiling. A palette of 11 at depth 4 gives indices 0 to 10. An
  // indexCeiling of 9 over a palette of 5 also gives indices 5 to 8, which are past the palette.
  // Grey 2-bit gives 0 to 3.
  const uint32_t ceiling = k.colourType == PNG_COLOR_TYPE_PALETTE
                               ? static_cast<uint32_t>(k.indexCeiling ? k.indexCeiling : k.paletteSize)
                               : (1u << k.depth);
  std::vector<uint32_t> s(channels);
  for (int c = 0; c < channels; ++c) s[c] = Hash(x, y, c) % ceiling;
  // Channel 9 of the hash picks about one pixel in four to carry the tRNS colour exactly, so the
  // keying meets real hits. Grey takes only the gray field; RGB takes all three colours.
  if (k.transparentColour && Hash(x, y, 9) % 4 == 0) {
    if (k.colourType == PNG_COLOR_TYPE_GRAY) {
      s[0] = k.colour.gray;
    } else {
      s = {k.colour.red, k.colour.green, k.colour.blue};
    }
  }
  // Some 16-bit samples whose high byte is the low byte of the key's sample.
  if (k.transparentColour && k.depth == 16 && k.colourType == PNG_COLOR_TYPE_RGB && Hash(x, y, 8) % 4 == 0) {
    // With the key 0x1234, 0xABCD, 0x0F0F used below, these give 0x34xx, 0xCD00 and 0x0F07. Each
    // shares a byte with the key but none equals it, so the library keeps them opaque, and a
    // decoder that compared only one byte would differ.
    s = {(k.colour.red & 0xFFu) << 8 | (x & 0xFF), (k.colour.green & 0xFFu) << 8, (k.colour.blue & 0xFFu) << 8 | 7};
  }
  return s;
}

void AppendToVector(png_structp png, png_bytep data, size_t size) {
  // The vector comes back through the io pointer that WritePng registered. libpng calls this with
  // each piece of encoded output, in order.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

std::vector<uint8_t> WritePng(const PngKind& k) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp to this point. The partly written PNG is then dropped and an
  // empty vector returned, which callers assert against.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write " << k.name;
    return {};
  }
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_check_for_invalid_index(png, 0);  // some cases use indices past the palette
  // Interlacing is left to png_write_image, which builds the Adam7 passes itself from whole rows.
  png_set_IHDR(png, info, k.width, k.height, k.depth, k.colourType,
               k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Palette colours also come from the hash, with y fixed at 1, 2 and 3 for red, green and blue,
  // so each index has the same colour on every run.
  for (int i = 0; i < k.paletteSize; ++i) {
    palette.push_back(png_color{static_cast<png_byte>(Hash(i, 1, 0)), static_cast<png_byte>(Hash(i, 2, 0)),
                                static_cast<png_byte>(Hash(i, 3, 0))});
  }
  // Only palette kinds set paletteSize, so grey and RGB kinds write no PLTE.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // A kind writes at most one tRNS. Palette alphas come first, and the grey or RGB key is used
  // only when there are none.
  if (!k.paletteAlphas.empty()) {
    png_set_tRNS(png, info, k.paletteAlphas.data(), static_cast<int>(k.paletteAlphas.size()), nullptr);
  } else if (k.transparentColour) {
    png_color_16 colour = k.colour;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  const int channels = Channels(k.colourType);
  // The byte count is rounded up. The palette 1-bit kind, 13 wide, takes (13 + 7) / 8 = 2 bytes.
  // RGBA 16-bit, 5 wide, takes 5 * 4 * 16 / 8 = 40.
  const size_t rowBytes = (static_cast<size_t>(k.width) * channels * k.depth + 7) / 8;
  // Rows start zeroed because samples under 8 bits are ORed into place below.
  std::vector<std::vector<png_byte>> rows(k.height, std::vector<png_byte>(rowBytes, 0));
  for (int y = 0; y < k.height; ++y) {
    size_t bit = 0;
    for (int x = 0; x < k.width; ++x) {
      for (uint32_t s : Samples(k, x, y)) {
        png_byte* at = &rows[y][bit / 8];
        // 16-bit samples are written high byte first, as PNG stores them.
        if (k.depth == 16) {
          at[0] = static_cast<png_byte>(s >> 8);
          at[1] = static_cast<png_byte>(s);
        } else if (k.depth == 8) {
          at[0] = static_cast<png_byte>(s);
        } else {
          // Samples under 8 bits fill each byte from its top. At depth 2, the sample at bit offset
          // 2 is shifted by 8 - 2 - 2 = 4, landing in bits 5 and 4.
          at[0] |= static_cast<png_byte>(s << (8 - k.depth - bit % 8));
        }
        bit += k.depth;
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Either decoder's result in one form for ExpectSamePixels. argb holds width * height pixels, row
// after row, as 0xAARRGGBB words.
struct Decoded {
  bool ok = false;
  // Set by VectorCanvas, so a test can tell whether the decoder got as far as allocating pixels.
  bool canvasMade = false;
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
};

// The owner is the Decoded that DecodeHere passes in. Pixels are first filled with a fixed value,
// so any pixel the decoder leaves unwritten shows up as a mismatch. Rows are handed back packed, w
// pixels each.
dxi::PngCanvas VectorCanvas(void* owner, int w, int h) {
  auto* out = static_cast<Decoded*>(owner);
  out->canvasMade = true;
  out->argb.assign(static_cast<size_t>(w) * h, 0xDEADBEEF);
  return dxi::PngCanvas{out->argb.data(), static_cast<size_t>(w)};
}

Decoded DecodeHere(const std::vector<uint8_t>& bytes, dxi::PngOutcome* outcome = nullptr,
                   dxi::PngLimits limits = {16384, int64_t{16384} * 16384}) {
  Decoded d;
  // d serves both as the canvas callback's owner and as the result. The size comes back through
  // the last two pointers.
  const dxi::PngOutcome got = dxi::DecodePng(bytes.data(), bytes.size(), limits, VectorCanvas, &d, &d.width, &d.height);
  d.ok = got == dxi::PngOutcome::kDecoded;
  if (outcome) *outcome = got;
  return d;
}

Decoded DecodeWithTheLibrary(const std::vector<uint8_t>& bytes) {
  Decoded d;
  // The final 1 makes IMG_Load_RW free the memory stream itself.
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!loaded) return d;
  // Converting gives the general loader's pixels as 0xAARRGGBB words, the form the decoder under
  // test writes, whatever format the file loaded into.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return d;
  d.ok = true;
  d.width = argb->w;
  d.height = argb->h;
  for (int y = 0; y < argb->h; ++y) {
    // Rows are stepped by pitch, which may be more than w * 4, and only w pixels are taken from
    // each.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    d.argb.insert(d.argb.end(), row, row + argb->w);
  }
  SDL_FreeSurface(argb);
  return d;
}

// Sizes are asserted first, so both argb vectors have width * height entries before the loop
// indexes them. Every difference is counted, but only the first five are reported.
void ExpectSamePixels(const Decoded& mine, const Decoded& library) {
  ASSERT_TRUE(library.ok);
  ASSERT_TRUE(mine.ok);
  ASSERT_EQ(mine.width, library.width);
  ASSERT_EQ(mine.height, library.height);
  int differing = 0;
  for (size_t i = 0; i < mine.argb.size(); ++i) {
    if (mine.argb[i] != library.argb[i] && ++differing <= 5) {
      ADD_FAILURE() << "pixel " << i % mine.width << "," << i / mine.width << ": " << std::hex << mine.argb[i]
                    << " against " << library.argb[i];
    }
  }
  EXPECT_EQ(differing, 0);
}

// png_color_16 holds index, red, green, blue and gray, in that order. Only the three colours are
// set.
png_color_16 Colour(uint16_t r, uint16_t g, uint16_t b) { return png_color_16{0, r, g, b, 0}; }

std::vector<PngKind> Kinds() {
  constexpr int P = PNG_COLOR_TYPE_PALETTE, G = PNG_COLOR_TYPE_GRAY, GA = PNG_COLOR_TYPE_GRAY_ALPHA,
                RGB = PNG_COLOR_TYPE_RGB, RGBA = PNG_COLOR_TYPE_RGBA;
  // Designated initializers leave unnamed fields at their defaults. A palette kind without
  // paletteAlphas writes no tRNS, and indexCeiling 0 means the whole palette.
  std::vector<PngKind> k = {
      {.name = "palette 1-bit", .width = 13, .height = 7, .colourType = P, .depth = 1, .paletteSize = 2},
      {.name = "palette 2-bit", .width = 9, .height = 5, .colourType = P, .depth = 2, .paletteSize = 4},
      {.name = "palette 4-bit", .width = 17, .height = 3, .colourType = P, .depth = 4, .paletteSize = 11},
      {.name = "palette 8-bit", .width = 31, .height = 9, .colourType = P, .depth = 8, .paletteSize = 200},
      {.name = "palette, one transparent index", .width = 15, .height = 6, .colourType = P, .depth = 8,
       .paletteSize = 7, .paletteAlphas = {255, 255, 255, 0, 255}},
      {.name = "palette, first index transparent", .width = 15, .height = 6, .colourType = P, .depth = 4,
       .paletteSize = 9, .paletteAlphas = {0}},
      {.name = "palette, two transparent indices", .width = 15, .height = 6, .colourType = P, .depth = 8,
       .paletteSize = 7, .paletteAlphas = {0, 255, 0}},
      {.name = "palette, one half-transparent index", .width = 15, .height = 6, .colourType = P, .depth = 2,
       .paletteSize = 4, .paletteAlphas = {255, 128}},
      {.name = "palette, transparency all opaque", .width = 15, .height = 6, .colourType = P, .depth = 8,
       .paletteSize = 7, .paletteAlphas = {255, 255}},
      {.name = "palette, a transparent and a half-transparent index", .width = 15, .height = 6, .colourType = P,
       .depth = 8, .paletteSize = 7, .paletteAlphas = {0, 255, 77, 255}},
      {.name = "palette, indices past it", .width = 15, .height = 6, .colourType = P, .depth = 8, .paletteSize = 5,
       .indexCeiling = 9},
      {.name = "palette, one transparent index, indices past it", .width = 15, .height = 6, .colourType = P,
       .depth = 8, .paletteSize = 5, .paletteAlphas = {255, 0}, .indexCeiling = 9},
      {.name = "palette, several alphas, indices past it", .width = 15, .height = 6, .colourType = P, .depth = 8,
       .paletteSize = 5, .paletteAlphas = {10, 0, 200}, .indexCeiling = 9},
      {.name = "grey 1-bit", .width = 19, .height = 3, .colourType = G, .depth = 1},
      {.name = "grey 2-bit", .width = 19, .height = 3, .colourType = G, .depth = 2},
      {.name = "grey 4-bit", .width = 19, .height = 3, .colourType = G, .depth = 4},
      {.name = "grey 8-bit", .width = 19, .height = 3, .colourType = G, .depth = 8},
      {.name = "grey 16-bit", .width = 19, .height = 3, .colourType = G, .depth = 16},
      {.name = "grey and alpha 8-bit", .width = 7, .height = 11, .colourType = GA, .depth = 8},
      {.name = "grey and alpha 16-bit", .width = 7, .height = 11, .colourType = GA, .depth = 16},
      {.name = "RGB 8-bit", .width = 23, .height = 5, .colourType = RGB, .depth = 8},
      {.name = "RGB 16-bit", .width = 23, .height = 5, .colourType = RGB, .depth = 16},
      {.name = "RGB 8-bit, transparent colour", .width = 23, .height = 5, .colourType = RGB, .depth = 8,
       .transparentColour = true, .colour = Colour(10, 200, 30)},
      {.name = "RGB 16-bit, transparent colour", .width = 23, .height = 5, .colourType = RGB, .depth = 16,
       .transparentColour = true, .colour = Colour(0x1234, 0xABCD, 0x0F0F)},
      {.name = "RGBA 8-bit", .width = 1, .height = 1, .colourType = RGBA, .depth = 8},
      {.name = "RGBA 8-bit, wide", .width = 41, .height = 3, .colourType = RGBA, .depth = 8},
      {.name = "RGBA 16-bit", .width = 5, .height = 5, .colourType = RGBA, .depth = 16},
  };
  // Interlaced: each pass leaves some rows or columns empty at these sizes.
  for (const PngKind& base : std::vector<PngKind>(k)) {
    // The loop runs over a copy of k, because push_back here may reallocate k.
    PngKind i = base;
    i.interlaced = true;
    // Grey 1-bit at 19 x 3 becomes 3 x 9; RGBA 16-bit at 5 x 5 becomes 3 x 11.
    i.width = base.width % 2 ? 3 : 17;
    i.height = base.height + 6;
    k.push_back(i);
  }
  return k;
}

TEST(PngImage, DecodesEveryKindToTheLibrarysPixels) {
  // Each kind is written with libpng, then decoded both here and by SDL2_image. The two results
  // must give identical ARGB words.
  for (const PngKind& k : Kinds()) {
    SCOPED_TRACE(std::string(k.name) + (k.interlaced ? ", interlaced" : ""));
    const std::vector<uint8_t> bytes = WritePng(k);
    ASSERT_FALSE(bytes.empty());
    dxi::PngOutcome outcome{};
    const Decoded mine = DecodeHere(bytes, &outcome);
    ASSERT_EQ(outcome, dxi::PngOutcome::kDecoded);
    ExpectSamePixels(mine, DecodeWithTheLibrary(bytes));
  }
}

// Grey with a transparent grey value is left to the general loader; the soft-image loader
// then gives that loader's pixels.
TEST_F(KitTest, GreyWithATransparentValueGoesToTheGeneralLoader) {
  for (int depth : {1, 4, 8, 16}) {
    SCOPED_TRACE(depth);
    PngKind k{.name = "grey, transparent value", .width = 9, .height = 4, .colourType = PNG_COLOR_TYPE_GRAY, .depth = depth};
    k.transparentColour = true;
    // The key is the largest grey value: 1 at depth 1, 15 at depth 4, 255 at depth 8 and 65535 at
    // depth 16.
    k.colour.gray = static_cast<uint16_t>((1u << depth) - 1);
    const std::vector<uint8_t> bytes = WritePng(k);
    dxi::PngOutcome outcome{};
    DecodeHere(bytes, &outcome);
    // DecodePng declines these files, and the soft image's pixels are then checked against the
    // general loader's.
    EXPECT_EQ(outcome, dxi::PngOutcome::kOtherLoader);
    const Decoded library = DecodeWithTheLibrary(bytes);
    ASSERT_TRUE(library.ok);
    const int soft = DxLoadSoftImage(bytes.data(), bytes.size());
    ASSERT_GT(soft, 0);
    for (int y = 0; y < k.height; ++y) {
      for (int x = 0; x < k.width; ++x) {
        int r, g, b, a;
        DxGetSoftImagePixel(soft, x, y, &r, &g, &b, &a);
        // Repacked as 0xAARRGGBB so that it can be compared with the library's words.
        const uint32_t p = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        EXPECT_EQ(p, library.argb[static_cast<size_t>(y) * k.width + x]) << x << "," << y;
      }
    }
    DxDeleteSoftImage(soft);
  }
}

// The CRC-32 that PNG chunks carry, bit by bit with the reflected polynomial 0xEDB88320. The term
// 0u - (crc & 1) is all ones only when the low bit is set, so the polynomial is XORed in just
// then.
uint32_t Crc(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// PNG stores chunk lengths and header sizes big-endian.
uint32_t Big(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void PutBig(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The offset of the first chunk of `type` (its length field).
size_t ChunkAt(const std::vector<uint8_t>& png, const char* type) {
  // The first chunk follows the 8-byte signature. Each chunk is 12 bytes of length, type and CRC
  // plus its data. The walk stops once fewer than 12 bytes remain.
  for (size_t at = 8; at + 12 <= png.size(); at += 12 + Big(&png[at])) {
    if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(at) + 4)) return at;
  }
  ADD_FAILURE() << "no " << type;
  // The failure is already recorded, and 8, the first chunk's offset, is returned so that callers
  // can go on.
  return 8;
}

void FixCrc(std::vector<uint8_t>& png, size_t chunk) {
  const uint32_t length = Big(&png[chunk]);
  // The CRC covers the type and the data, length + 4 bytes from chunk + 4. It sits just after the
  // data, at chunk + 8 + length.
  PutBig(&png[chunk + 8 + length], Crc(&png[chunk + 4], length + 4));
}

// The header says the image is w x h (its checksum made right again).
void DeclareSize(std::vector<uint8_t>& png, uint32_t w, uint32_t h) {
  const size_t ihdr = ChunkAt(png, "IHDR");
  // IHDR's data begins 8 bytes into the chunk with the width; the height follows at 12.
  PutBig(&png[ihdr + 8], w);
  PutBig(&png[ihdr + 12], h);
  FixCrc(png, ihdr);
}

struct DamageCase {
  const char* name;
  void (*damage)(std::vector<uint8_t>&);
  bool libraryToo;  // the general loader is asked too (not for sizes it would allocate)
  bool decodes = false;  // damage neither loader reads
};

TEST(PngImage, DamagedFilesFailLikeTheLibrary) {
  PngKind k{.name = "RGBA", .width = 64, .height = 48, .colourType = PNG_COLOR_TYPE_RGBA, .depth = 8};
  const std::vector<uint8_t> good = WritePng(k);
  // Each case damages a copy of a good 64 x 48 RGBA file. Unless marked decodes, it must fail with
  // kFailed, and cases marked libraryToo must also fail in SDL2_image.
  const DamageCase cases[] = {
      {"cut in the pixel data", [](std::vector<uint8_t>& p) { p.resize(p.size() / 2); }, true},
      {"cut in the header", [](std::vector<uint8_t>& p) { p.resize(20); }, true},
      {"only the signature", [](std::vector<uint8_t>& p) { p.resize(8); }, true},
      {"no end chunk", [](std::vector<uint8_t>& p) { p.resize(ChunkAt(p, "IEND")); }, true, true},
      {"pixel data with a wrong checksum",
       [](std::vector<uint8_t>& p) { p[ChunkAt(p, "IDAT") + 8 + 20] ^= 0x55; }, true},
      {"a broken compressed stream",
       [](std::vector<uint8_t>& p) {
         const size_t idat = ChunkAt(p, "IDAT");
         p[idat + 8] ^= 0xFF;  // the stream's header
         // The chunk's CRC is made right again so that only the compressed stream is wrong.
         FixCrc(p, idat);
       },
       true},
      {"a header with a wrong checksum", [](std::vector<uint8_t>& p) { p[ChunkAt(p, "IHDR") + 8] ^= 1; }, true},
      {"a huge declared size", [](std::vector<uint8_t>& p) { DeclareSize(p, 100000, 100000); }, false},
      {"a size past the limit but little data", [](std::vector<uint8_t>& p) { DeclareSize(p, 16000, 16000); }, false},
      {"a zero width", [](std::vector<uint8_t>& p) { DeclareSize(p, 0, Big(&p[ChunkAt(p, "IHDR") + 12])); }, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    dxi::PngOutcome outcome{};
    const Decoded mine = DecodeHere(bytes, &outcome);
    // Only the file without an end chunk is expected to decode, and then to the library's pixels.
    if (c.decodes) {
      ExpectSamePixels(mine, DecodeWithTheLibrary(bytes));
      continue;
    }
    EXPECT_FALSE(mine.ok);
    EXPECT_EQ(outcome, dxi::PngOutcome::kFailed);
    // The declared-size cases skip the general loader because of the sizes it would allocate.
    // Instead the decoder must fail before asking VectorCanvas for pixels.
    if (c.libraryToo) {
      EXPECT_FALSE(DecodeWithTheLibrary(bytes).ok);
    } else {
      EXPECT_FALSE(mine.canvasMade) << "no pixels are allocated for a size the data cannot fill";
    }
  }
}

TEST(PngImage, LimitsAndOtherFiles) {
  PngKind k{.name = "RGB", .width = 40, .height = 30, .colourType = PNG_COLOR_TYPE_RGB, .depth = 8};
  const std::vector<uint8_t> bytes = WritePng(k);
  dxi::PngOutcome outcome{};
  // The 40-pixel width is past a side bound of 39.
  EXPECT_FALSE(DecodeHere(bytes, &outcome, {39, 100000}).ok);
  EXPECT_EQ(outcome, dxi::PngOutcome::kFailed);
  // 1200 pixels are past a pixel bound of 1199.
  EXPECT_FALSE(DecodeHere(bytes, &outcome, {100, 40 * 30 - 1}).ok);
  EXPECT_EQ(outcome, dxi::PngOutcome::kFailed);
  // Meeting both bounds exactly still decodes, so both bounds are inclusive.
  EXPECT_TRUE(DecodeHere(bytes, &outcome, {40, 40 * 30}).ok);
  // Bytes without the PNG signature give kNotPng rather than kFailed. The same holds for an empty
  // buffer.
  const std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(DecodeHere(bmp, &outcome).ok);
  EXPECT_EQ(outcome, dxi::PngOutcome::kNotPng);
  EXPECT_FALSE(DecodeHere({}, &outcome).ok);
  EXPECT_EQ(outcome, dxi::PngOutcome::kNotPng);
  // A canvas that cannot be made fails the decode.
  int w = 0, h = 0;
  // The owner is null because this callback never uses it. Its empty PngCanvas must make the
  // decode fail.
  EXPECT_EQ(dxi::DecodePng(bytes.data(), bytes.size(), {100, 100000}, [](void*, int, int) { return dxi::PngCanvas{}; },
                           nullptr, &w, &h),
            dxi::PngOutcome::kFailed);
}

// The kit's loaders: a PNG gives the general loader's pixels; a damaged one gives no handle.
TEST_F(KitTest, KitLoadersTakeThePngDecoder) {
  // The half-transparent entry checks that partial alpha matches the library's. Indices 3 to 5
  // have no tRNS entry and stay opaque.
  PngKind k{.name = "palette, half-transparent", .width = 8, .height = 8, .colourType = PNG_COLOR_TYPE_PALETTE,
            .depth = 8, .paletteSize = 6, .paletteAlphas = {255, 128, 0}};
  const std::vector<uint8_t> bytes = WritePng(k);
  const Decoded library = DecodeWithTheLibrary(bytes);
  ASSERT_TRUE(library.ok);
  const int soft = DxLoadSoftImage(bytes.data(), bytes.size());
  ASSERT_GT(soft, 0);
  // The image is checked for its size only; its pixels are compared through the soft image.
  const int image = DxLoadImage(bytes.data(), bytes.size());
  ASSERT_GT(image, 0);
  int w = 0, h = 0;
  ASSERT_EQ(DxGetImageSize(image, &w, &h), 0);
  EXPECT_EQ(w, k.width);
  EXPECT_EQ(h, k.height);
  for (int y = 0; y < k.height; ++y) {
    for (int x = 0; x < k.width; ++x) {
      const uint32_t want = library.argb[static_cast<size_t>(y) * k.width + x];
      int r, g, b, a;
      DxGetSoftImagePixel(soft, x, y, &r, &g, &b, &a);
      EXPECT_EQ(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b), want);
    }
  }
  DxDeleteSoftImage(soft);
  DxCloseHandle(image);
  // Half the file cuts into the pixel data, so both kit loaders must return -1.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  EXPECT_EQ(DxLoadImage(cut.data(), cut.size()), -1);
  EXPECT_EQ(DxLoadSoftImage(cut.data(), cut.size()), -1);
}

}  // namespace

/*
 * Builds and undoes the save file's outer layers. EncodeSaveFile first fills the head with random
 * bytes. For modes 1 to 3 it stores a check value over the image as the reader will see it. For
 * modes 2, 3 and 255 it compresses the image with LZ4 behind the two size fields. It then applies
 * the mode's keyed transforms and writes the text marker last. DecodeSaveFile reads the mode byte
 * and undoes the same transforms in reverse order. For compressed modes it bounds both stored
 * sizes before decompressing into a head, eight zero bytes and the image. The check value is only
 * handed back here, not compared.
 */
#include "save/save_file_format.h"

#include <lz4.h>

#include <array>
#include <cstring>

namespace {

// A xorshift stream: cheap, and enough to keep the bytes from being read at a glance.
// Nothing here protects a save; the key travels in the head of the same file.
struct KeyStream {
  uint32_t state;
  // A zero xorshift state stays zero for ever and would yield only zero bytes, so a zero seed is
  // replaced by a fixed nonzero one.
  explicit KeyStream(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  uint8_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Each step yields the top byte of the 32-bit state.
    return static_cast<uint8_t>(state >> 24);
  }
};

// The three key bytes form one 24-bit number, byte 0 lowest. It is multiplied with wraparound
// modulo 2^32 and only then xored with the variant, since * binds tighter than ^.
uint32_t Seed(const uint8_t key[3], uint32_t variant) {
  return (static_cast<uint32_t>(key[0]) | static_cast<uint32_t>(key[1]) << 8 |
          static_cast<uint32_t>(key[2]) << 16) * 2654435761u ^ variant;
}

// Xoring the same stream twice restores the bytes, so this one function both encodes and decodes a
// range.
void XorStream(uint8_t* data, size_t start, size_t end, uint32_t seed) {
  KeyStream stream(seed);
  for (size_t i = start; i < end; ++i) data[i] ^= stream.Next();
}

constexpr std::array<uint8_t, 16> kImagePattern = {0xA7, 0x3C, 0x51, 0xE2, 0x19, 0x8D, 0x00, 0x6B,
                                                   0x00, 0xC4, 0x2F, 0x93, 0x58, 0x0E, 0xB1, 0x76};

// A 16-bit CRC table, most significant bit first, computed at compile time. Each entry is the
// remainder left after shifting one byte, placed in the high half, through the polynomial eight
// times.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (int n = 0; n < 256; ++n) {
    uint16_t c = static_cast<uint16_t>(n << 8);
    for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? static_cast<uint16_t>((c << 1) ^ 0x1021) : static_cast<uint16_t>(c << 1);
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

// The sizes are stored in the machine's byte order; memcpy needs no alignment of the file
// position.
void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t GetU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

uint8_t SaveModeForSetting(int encodingSetting) {
  // Examples: setting 100 or 299 gives mode 255; 99, 300 or 0 give mode 3.
  return (encodingSetting >= 100 && encodingSetting <= 299) ? kSaveModeSetting255 : kSaveModeChecked3;
}

uint8_t SaveRangeTransform(uint8_t* data, size_t start, size_t end, const uint8_t key[3],
                           int variant) {
  // Only variant 1 takes the first seed constant; any other value takes the second. The answer
  // depends on the key alone, not on the data.
  XorStream(data, start, end, Seed(key, variant == 1 ? 0x0BADF00Du : 0x5EED0002u));
  return static_cast<uint8_t>(key[0] ^ key[1] ^ key[2] ^ 0x5A);
}

void SaveImageTransform(uint8_t* data, size_t size) {
  // Position-keyed only, so that it is undone before any key byte is needed; bytes 6
  // and 8 (the text marker and the mode) stay readable as stored.
  for (size_t i = 0; i < size; ++i) {
    if (i == kHeadTextMarker || i == kHeadMode) continue;
    // The pattern repeats every 16 positions and the i >> 4 term changes every 16. For example,
    // position 17 is xored with pattern byte 1 ^ 1, and position 33 with pattern byte 1 ^ 2.
    data[i] ^= kImagePattern[i % kImagePattern.size()] ^ static_cast<uint8_t>(i >> 4);
  }
}

void SaveRangeTransform255(uint8_t* data, size_t size, const uint8_t key[3]) {
  // A file no longer than the head has nothing to transform, and the head itself is never touched
  // here.
  if (size > kSaveHeadSize) XorStream(data, kSaveHeadSize, size, Seed(key, 0xFFu));
}

uint16_t SaveCheckValue(const uint8_t* data, size_t start, size_t end, uint8_t parameter) {
  // parameter * 0x0101 copies the byte into both halves, e.g. parameter 2 gives 0x0202, so every
  // parameter starts the CRC from a different value. The product is at most 65535, so the cast
  // loses nothing.
  uint16_t crc = static_cast<uint16_t>(0x1D0F ^ (parameter * 0x0101));
  for (size_t i = start; i < end; ++i)
    crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

bool EncodeSaveFile(const uint8_t* image, size_t imageSize, uint8_t mode, SaveRandomFn random,
                    std::vector<uint8_t>& file) {
  // The limit also keeps imageSize and its LZ4 bound within int, which the LZ4 calls below take.
  if (imageSize > kSaveImageLimit) return false;
  const bool compressed = mode == kSaveModeCompressed2 || mode == kSaveModeChecked3 ||
                          mode == kSaveModeSetting255;
  const bool checked = mode >= kSaveModePlain1 && mode <= kSaveModeChecked3;
  uint8_t head[kSaveHeadSize];
  // Every head byte starts random, the check, mode and marker bytes included; the steps below
  // overwrite those.
  for (uint8_t& b : head) b = random();
  if (mode == kSaveModeSetting255) {
    // Mode 255 carries no check value: byte 2 and bytes 9 to 19 are zeroed, so its check parameter
    // reads as zero.
    head[kHeadReserved2] = 0;
    for (size_t i = kHeadCheckParameter; i < kSaveHeadSize; ++i) head[i] = 0;
  } else {
    // For every mode but 255, head bytes 0, 1 and 5 end up not all zero: they are redrawn once,
    // then byte 0 is forced to 1.
    if (head[kHeadKey0] == 0 && head[kHeadKey1] == 0 && head[kHeadKey5] == 0) {
      head[kHeadKey0] = random();
      head[kHeadKey1] = random();
      head[kHeadKey5] = random();
    }
    if (head[kHeadKey0] == 0 && head[kHeadKey1] == 0 && head[kHeadKey5] == 0) head[kHeadKey0] = 1;
  }

  if (checked) {
    // Over the image as the reader sees it: zero size fields, then the image.
    std::vector<uint8_t> plain(kSaveSizeFieldsEnd, 0);
    plain.insert(plain.end(), image, image + imageSize);
    const size_t from = compressed ? kSaveHeadSize : kSaveSizeFieldsEnd;
    const uint16_t check = SaveCheckValue(plain.data(), from, plain.size(), head[kHeadCheckParameter]);
    head[kHeadCheckHigh] = static_cast<uint8_t>(check >> 8);
    head[kHeadCheckLow] = static_cast<uint8_t>(check & 0xFF);
  }

  if (compressed) {
    // LZ4's worst-case output size for this input, so compression cannot run out of room.
    const int bound = LZ4_compressBound(static_cast<int>(imageSize));
    file.assign(kSaveSizeFieldsEnd + static_cast<size_t>(bound), 0);
    const int c = LZ4_compress_default(reinterpret_cast<const char*>(image),
                                       reinterpret_cast<char*>(file.data() + kSaveSizeFieldsEnd),
                                       static_cast<int>(imageSize), bound);
    if (c <= 0) return false;
    // The block is trimmed to its real length c; U and C then go at bytes 20 and 24.
    file.resize(kSaveSizeFieldsEnd + static_cast<size_t>(c));
    PutU32(file.data() + kSaveHeadSize, static_cast<uint32_t>(imageSize));
    PutU32(file.data() + kSaveHeadSize + 4, static_cast<uint32_t>(c));
  } else {
    file.assign(kSaveHeadSize, 0);
    file.insert(file.end(), image, image + imageSize);
  }
  // The head goes over the first 20 bytes, then the mode replaces the random byte 8.
  std::memcpy(file.data(), head, kSaveHeadSize);
  file[kHeadMode] = mode;

  switch (mode) {
    case kSaveModePlain0: {
      const uint8_t key[3] = {file[kHeadKey0], file[kHeadKey3], file[kHeadCheckParameter]};
      SaveRangeTransform(file.data(), kSaveHeadSize, file.size(), key, 1);
      break;
    }
    case kSaveModeSetting255: {
      const uint8_t key[3] = {file[kHeadKey0], file[kHeadKey5], file[kHeadKey3]};
      SaveRangeTransform255(file.data(), file.size(), key);
      break;
    }
    default: {
      const uint8_t key[3] = {file[kHeadKey0], file[kHeadKey1], file[kHeadKey5]};
      // The range transform leaves the head alone. For mode 3 its answer goes into byte 3, and
      // then the image transform scrambles the whole file, that byte included.
      const uint8_t out = SaveRangeTransform(file.data(), kSaveHeadSize, file.size(), key, 2);
      if (mode == kSaveModeChecked3) {
        file[kHeadKey3] = out;
        SaveImageTransform(file.data(), file.size());
      }
      break;
    }
  }
  // Written after every transform; the image transform skips byte 6, so the reader finds the
  // marker unchanged.
  file[kHeadTextMarker] = kSaveTextUtf8Marker;
  return true;
}

namespace {

// Undoes the mode's encoding in place. Every step is keyed by the position and by head
// bytes only, so that it gives the same bytes for the start of a file as for the whole.
void UndoSaveEncoding(std::vector<uint8_t>& file, uint8_t mode) {
  // Mode 255 and mode 0 have a single step each; mode 3 has two, undone here in reverse order.
  switch (mode) {
    case kSaveModeSetting255: {
      const uint8_t key[3] = {file[kHeadKey0], file[kHeadKey5], file[kHeadKey3]};
      SaveRangeTransform255(file.data(), file.size(), key);
      break;
    }
    case kSaveModePlain0: {
      const uint8_t key[3] = {file[kHeadKey0], file[kHeadKey3], file[kHeadCheckParameter]};
      SaveRangeTransform(file.data(), kSaveHeadSize, file.size(), key, 1);
      break;
    }
    default: {
      // Mode 3's image transform goes first, because it also covers head bytes 0, 1 and 5, which
      // key the range transform.
      if (mode == kSaveModeChecked3) SaveImageTransform(file.data(), file.size());
      const uint8_t key[3] = {file[kHeadKey0], file[kHeadKey1], file[kHeadKey5]};
      SaveRangeTransform(file.data(), kSaveHeadSize, file.size(), key, 2);
      break;
    }
  }
}

// Modes 0 to 3 and 255; 4 to 254 are refused.
bool ReadableMode(uint8_t mode) { return mode <= kSaveModeChecked3 || mode == kSaveModeSetting255; }

}  // namespace

SaveDecodeResult DecodeSaveFile(std::vector<uint8_t>& file, DecodedSave& out) {
  out = DecodedSave{};
  // Byte 8 must exist to read the mode. A file too short for the full head is refused only after
  // the mode has been checked.
  if (file.size() <= kHeadMode) return SaveDecodeResult::kTooShort;
  const uint8_t mode = file[kHeadMode];
  out.mode = mode;
  if (!ReadableMode(mode)) return SaveDecodeResult::kUnreadableMode;
  if (file.size() < kSaveHeadSize) return SaveDecodeResult::kTooShort;

  UndoSaveEncoding(file, mode);
  out.textIsUtf8 = file[kHeadTextMarker] == kSaveTextUtf8Marker;
  out.hasCheckValue = mode >= kSaveModePlain1 && mode <= kSaveModeChecked3;
  // These fields are filled from the head for every mode; only hasCheckValue tells whether they
  // mean anything.
  out.storedCheckValue = static_cast<uint16_t>(file[kHeadCheckHigh] << 8 | file[kHeadCheckLow]);
  out.checkParameter = file[kHeadCheckParameter];

  if (mode == kSaveModePlain0 || mode == kSaveModePlain1) {
    out.imageStart = kSaveHeadSize;
    // For modes 0 and 1 the decoded file becomes the result, image at byte 20; the caller's vector
    // is moved from.
    out.bytes = std::move(file);
    return SaveDecodeResult::kOk;
  }

  if (file.size() < kSaveSizeFieldsEnd) return SaveDecodeResult::kTooShort;
  const uint32_t u = GetU32(file.data() + kSaveHeadSize);
  const uint32_t c = GetU32(file.data() + kSaveHeadSize + 4);
  // file.size() is at least 28 here, so this cannot wrap.
  const size_t blockRoom = file.size() - kSaveSizeFieldsEnd;
  // Both sizes are bounded by what the file holds before anything is allocated.
  if (u == 0 || c == 0 || c > blockRoom || u > kSaveImageLimit ||
      static_cast<uint64_t>(u) > static_cast<uint64_t>(c) * kLz4BestRatio)
    return SaveDecodeResult::kDamaged;
  out.bytes.assign(kSaveSizeFieldsEnd + u, 0);
  // Only the head is copied; bytes 20 to 27 stay zero, the layout the check value was computed
  // over.
  std::memcpy(out.bytes.data(), file.data(), kSaveHeadSize);
  const int got = LZ4_decompress_safe(reinterpret_cast<const char*>(file.data() + kSaveSizeFieldsEnd),
                                      reinterpret_cast<char*>(out.bytes.data() + kSaveSizeFieldsEnd),
                                      static_cast<int>(c), static_cast<int>(u));
  // A block that decompresses to any length other than U is damaged. The bytes are dropped, but
  // the mode and head fields already set stay in out.
  if (got < 0 || static_cast<uint32_t>(got) != u) {
    out.bytes.clear();
    return SaveDecodeResult::kDamaged;
  }
  out.imageStart = kSaveSizeFieldsEnd;
  return SaveDecodeResult::kOk;
}

// The save file's outer layers: the 20-byte head, the encoding step of each mode, the
// check value and the LZ4 block. These functions work on whole byte arrays and touch no
// global, so the writer, the loader, the tests and the fuzz target share them.
//
// A file is: head (20 bytes), then for modes 2, 3 and 255 the u32 image length U, the
// u32 block length C and an LZ4 block holding the image; for modes 0 and 1 the image
// itself. Everything from offset 20 on is obfuscated by the mode's keyed transform.
// docs/data-format.md describes the layout and the transforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kSaveHeadSize = 20;
constexpr size_t kSaveSizeFieldsEnd = 28;   // head + U + C
constexpr uint8_t kSaveTextUtf8Marker = 0x55;
constexpr uint8_t kSaveImageMarker = 25;     // first and last byte of the image
constexpr uint8_t kSaveDatabaseMarker = 111;
// Limits of a readable file: the image is at most this long, and never longer than
// LZ4's best ratio allows for the block it came from.
constexpr uint32_t kSaveImageLimit = 256u * 1024u * 1024u;
constexpr uint32_t kLz4BestRatio = 255;

// Head byte positions.
enum SaveHeadByte : size_t {
  kHeadKey0 = 0, kHeadKey1 = 1, kHeadReserved2 = 2, kHeadKey3 = 3, kHeadCheckHigh = 4,
  kHeadKey5 = 5, kHeadTextMarker = 6, kHeadCheckLow = 7, kHeadMode = 8, kHeadCheckParameter = 9,
};

// Encoding modes (head byte 8). The writer produces 3 and 255.
enum SaveEncodingMode : uint8_t {
  kSaveModePlain0 = 0, kSaveModePlain1 = 1, kSaveModeCompressed2 = 2,
  kSaveModeChecked3 = 3, kSaveModeSetting255 = 255,
};

// The mode a writer uses for a game's encoding setting: 255 for settings 100 to 299.
uint8_t SaveModeForSetting(int encodingSetting);

// The keyed transforms. Each is its own inverse given the same key bytes.
// Range transform: bytes [start, end) of the buffer, keyed by three bytes; variant 2 for
// modes 1 to 3, variant 1 for mode 0. Answers the byte the writer stores as head byte 3.
uint8_t SaveRangeTransform(uint8_t* data, size_t start, size_t end, const uint8_t key[3],
                           int variant);
// Image transform: the whole file; head bytes 6 and 8 and the key bytes it needs are kept.
void SaveImageTransform(uint8_t* data, size_t size);
// Mode 255's transform of bytes [20, size), keyed by head bytes 0, 5 and 3.
void SaveRangeTransform255(uint8_t* data, size_t size, const uint8_t key[3]);

// The 16-bit check value of bytes [start, end) with one parameter byte.
uint16_t SaveCheckValue(const uint8_t* data, size_t start, size_t end, uint8_t parameter);

// Random bytes for the head.
using SaveRandomFn = uint8_t (*)();

// Builds a whole file from an image (marker to marker). Mode 3 and 255 are what the game
// writes; 0, 1 and 2 exist for reading old files and for tests. The encoding setting only
// chooses between 3 and 255; it does not key the transform. Answers false when the image
// is too long to store.
bool EncodeSaveFile(const uint8_t* image, size_t imageSize, uint8_t mode, SaveRandomFn random,
                    std::vector<uint8_t>& file);
inline bool EncodeSaveFile(const std::vector<uint8_t>& image, uint8_t mode, SaveRandomFn random,
                           std::vector<uint8_t>& file) {
  return EncodeSaveFile(image.data(), image.size(), mode, random, file);
}

enum class SaveDecodeResult {
  kOk,
  kTooShort,         // the file ends before its size fields: no rename
  kUnreadableMode,   // modes 4 to 254: written by a newer program
  kDamaged,          // sizes that cannot be, or a block that does not decompress to U
};

// A decoded file: the head as stored, then (modes 2, 3, 255) eight zero bytes where the
// size fields were, then the image. imageStart is 20 or 28.
struct DecodedSave {
  std::vector<uint8_t> bytes;
  size_t imageStart = kSaveHeadSize;
  uint8_t mode = 0;
  bool textIsUtf8 = true;
  bool hasCheckValue = false;   // modes 1, 2 and 3
  uint16_t storedCheckValue = 0;
  uint8_t checkParameter = 0;
};

// Undoes the encoding of a whole file. The input is changed in place on the way.
SaveDecodeResult DecodeSaveFile(std::vector<uint8_t>& file, DecodedSave& out);

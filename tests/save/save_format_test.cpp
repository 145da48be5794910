/*
 * Tests the save file codec on its own. They check that EncodeSaveFile and DecodeSaveFile
 * round-trip in every mode, how the encoding setting maps to a mode, that mode 3's key bytes are
 * never all zero, and that impossible sizes, short files and unknown modes are rejected. They also
 * check that the check value responds to every byte and to its parameter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "save/save_file_format.h"

namespace {

uint8_t CountingRandom() {
  // A static counter that adds 37 mod 256 on every call (37, 74, 111, ...), so the bytes vary but
  // repeat from run to run. Its state carries across tests.
  static uint8_t next = 0;
  return next += 37;
}

std::vector<uint8_t> SampleImage(size_t size) {
  std::vector<uint8_t> image(size);
  // The fill is (i*7)%13, which keeps every byte between 0 and 12, with the marker at both ends.
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>((i * 7) % 13);
  image.front() = kSaveImageMarker;
  image.back() = kSaveImageMarker;
  return image;
}

struct ModeCase {
  uint8_t mode;
  // The offset of the image in the decoded bytes: 20 for modes 0 and 1, and 28 for modes 2, 3 and
  // 255.
  size_t imageStart;
  bool checked;
};

class SaveModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SaveModeTest, EncodedFileDecodesToTheImage) {
  const ModeCase c = GetParam();
  const std::vector<uint8_t> image = SampleImage(3000);
  std::vector<uint8_t> file;
  ASSERT_TRUE(EncodeSaveFile(image, c.mode, CountingRandom, file));
  EXPECT_EQ(file[kHeadMode], c.mode);
  EXPECT_EQ(file[kHeadTextMarker], kSaveTextUtf8Marker);
  // The image does not show through.
  EXPECT_EQ(std::search(file.begin(), file.end(), image.begin() + 1, image.begin() + 40), file.end());

  DecodedSave decoded;
  ASSERT_EQ(DecodeSaveFile(file, decoded), SaveDecodeResult::kOk);
  EXPECT_EQ(decoded.imageStart, c.imageStart);
  EXPECT_TRUE(decoded.textIsUtf8);
  ASSERT_EQ(decoded.bytes.size(), c.imageStart + image.size());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), decoded.bytes.begin() + c.imageStart));
  // The bytes between the head and the image start decode to zero.
  for (size_t i = kSaveHeadSize; i < c.imageStart; ++i) EXPECT_EQ(decoded.bytes[i], 0) << i;
  EXPECT_EQ(decoded.hasCheckValue, c.checked);
  if (c.checked) {
    EXPECT_EQ(SaveCheckValue(decoded.bytes.data(), kSaveHeadSize, decoded.bytes.size(), decoded.checkParameter),
              decoded.storedCheckValue);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, SaveModeTest,
                         ::testing::Values(ModeCase{0, 20, false}, ModeCase{1, 20, true},
                                           ModeCase{2, 28, true}, ModeCase{3, 28, true},
                                           ModeCase{255, 28, false}));

TEST(SaveFormat, ModeFollowsTheEncodingSetting) {
  // Settings below 100 and from 300 up give mode 3. Settings 100 to 299 give mode 255.
  EXPECT_EQ(SaveModeForSetting(0), kSaveModeChecked3);
  EXPECT_EQ(SaveModeForSetting(99), kSaveModeChecked3);
  EXPECT_EQ(SaveModeForSetting(100), kSaveModeSetting255);
  EXPECT_EQ(SaveModeForSetting(299), kSaveModeSetting255);
  EXPECT_EQ(SaveModeForSetting(300), kSaveModeChecked3);
}

TEST(SaveFormat, Mode3KeyBytesAreNeverAllZero) {
  std::vector<uint8_t> file;
  // Even when the random source gives only zeros, key bytes 0, 1 and 5 are not all zero.
  ASSERT_TRUE(EncodeSaveFile(SampleImage(10), kSaveModeChecked3, [] { return uint8_t{0}; }, file));
  DecodedSave decoded;
  ASSERT_EQ(DecodeSaveFile(file, decoded), SaveDecodeResult::kOk);
  EXPECT_NE(decoded.bytes[0] | decoded.bytes[1] | decoded.bytes[5], 0);
}

void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); }

// Builds a mode-2 file with chosen size fields (mode 2: no image transform to undo).
std::vector<uint8_t> Mode2WithSizes(uint32_t u, uint32_t c, size_t blockBytes) {
  // The bytes after the size fields are filled with 0x11. The head's key bytes are set to 1, 2 and
  // 3, and the first size goes at offset 20, the second at 24.
  std::vector<uint8_t> f(kSaveSizeFieldsEnd + blockBytes, 0x11);
  f[kHeadKey0] = 1;
  f[kHeadKey1] = 2;
  f[kHeadKey5] = 3;
  f[kHeadMode] = kSaveModeCompressed2;
  PutU32(f, 20, u);
  PutU32(f, 24, c);
  const uint8_t key[3] = {1, 2, 3};
  // The transform with that key is applied from the end of the head on, as the encoder does it, so
  // the file holds its size fields as an encoded file would.
  SaveRangeTransform(f.data(), kSaveHeadSize, f.size(), key, 2);
  return f;
}

TEST(SaveFormat, SizesAndBlocksThatCannotBeAreDamage) {
  struct Case {
    const char* what;
    uint32_t u, c;
    size_t block;
    SaveDecodeResult expected;
  } cases[] = {
      {"block longer than the file", 100, 50, 10, SaveDecodeResult::kDamaged},
      {"image beyond the best ratio", 255 * 10 + 1, 10, 10, SaveDecodeResult::kDamaged},
      {"image beyond the limit", 0xFFFFFFFFu, 0xFFFFFFFFu, 10, SaveDecodeResult::kDamaged},
      {"empty image", 0, 10, 10, SaveDecodeResult::kDamaged},
      {"block that does not decompress", 100, 10, 10, SaveDecodeResult::kDamaged},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = Mode2WithSizes(c.u, c.c, c.block);
    DecodedSave decoded;
    EXPECT_EQ(DecodeSaveFile(f, decoded), c.expected) << c.what;
  }
}

TEST(SaveFormat, ShortFilesAndUnknownModes) {
  std::vector<uint8_t> file;
  ASSERT_TRUE(EncodeSaveFile(SampleImage(200), kSaveModeChecked3, CountingRandom, file));
  // Every cut is too short. At 27 bytes, a mode-3 file is still one byte short of its image start
  // of 28.
  for (size_t cut : {size_t{0}, size_t{5}, size_t{19}, size_t{27}}) {
    std::vector<uint8_t> f(file.begin(), file.begin() + cut);
    DecodedSave decoded;
    EXPECT_EQ(DecodeSaveFile(f, decoded), SaveDecodeResult::kTooShort) << cut;
  }
  for (uint8_t mode : {uint8_t{4}, uint8_t{7}, uint8_t{254}}) {
    std::vector<uint8_t> f = file;
    f[kHeadMode] = mode;
    DecodedSave decoded;
    EXPECT_EQ(DecodeSaveFile(f, decoded), SaveDecodeResult::kUnreadableMode) << int(mode);
  }
}

TEST(SaveFormat, CheckValueSeesEveryByteAndTheParameter) {
  std::vector<uint8_t> bytes = SampleImage(500);
  // The parameter changes the value: 9 and 10 give different results over the same bytes. So does
  // flipping bit 0x40 at the first, middle or last byte.
  const uint16_t base = SaveCheckValue(bytes.data(), 0, bytes.size(), 9);
  EXPECT_NE(SaveCheckValue(bytes.data(), 0, bytes.size(), 10), base);
  for (size_t i : {size_t{0}, size_t{250}, size_t{499}}) {
    bytes[i] ^= 0x40;
    EXPECT_NE(SaveCheckValue(bytes.data(), 0, bytes.size(), 9), base) << i;
    bytes[i] ^= 0x40;
  }
}

}  // namespace

// The XY-array codes of the string command: image pixels and sizes, images loaded into and
// saved from XY arrays (on a 3 x 2 PNG), and data blocks copied into XY arrays.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/game_files.h"
#include "foundation/image_file_helpers.h"
#include "gamedata/xy_array.h"
#include "interpreter/event_interpreter.h"
#include "map/map_test_support.h"
#include "platform/dx.h"
#include "support/game_state_fixture.h"

namespace fs = std::filesystem;

namespace {

// MapSources gives this chip attribute 0xF, and its passability read shows it as a wall.
constexpr int kWall = kBaseChip + 1;

struct Rgba {
  uint8_t r, g, b, a;
};
// A distinct value per channel and pixel, so a read can tell pixels and channels apart: (2, 1)
// gives red 81, green 52, blue 6 and alpha 253.
Rgba Pattern(int x, int y) {
  return {static_cast<uint8_t>(x * 40 + 1), static_cast<uint8_t>(y * 50 + 2), static_cast<uint8_t>(x + y + 3),
          static_cast<uint8_t>(255 - x)};
}

// Writes an 8-bit RGBA, non-interlaced PNG of the given size, one row at a time, each pixel from
// Pattern.
void WritePng(const fs::path& path, int width, int height) {
  fs::create_directories(path.parent_path());
  FILE* f = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Four bytes per pixel, reused for every row.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = Pattern(x, y);
      uint8_t* p = &row[static_cast<size_t>(x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// RGBA bytes of a PNG, row by row; empty when it cannot be read.
std::vector<uint8_t> ReadPng(const fs::path& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // libpng's simplified reader; asking for PNG_FORMAT_RGBA gives four bytes per pixel whatever the
  // file holds, so the buffer is width × height × 4.
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return buffer;
}

// Fixture that makes a scratch game folder for each test and points GameFolder at it with a
// trailing slash; the image cache is cleared on the way in and out.
class XyCodesTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    game_ = testsupport::MakeScratchFolder("xy_codes");
    GameFolder = game_.string() + "/";
    ClearImageFileCacheForTest();
  }
  void TearDown() override {
    ClearImageFileCacheForTest();
    MapTest::TearDown();
    testsupport::RemoveScratchFolder(game_);
  }
  // Creates and deletes a 1 × 1 soft image; -1 means the platform makes none, and the image tests
  // skip.
  bool SoftImages() {
    const int probe = DxCreateSoftImage(1, 1);
    if (probe == -1) return false;
    DxDeleteSoftImage(probe);
    return true;
  }
  std::string Run(std::string text) { return in_.EvaluateSpecialStringCode(text); }
  Game_EventInterpreter in_;
  fs::path game_;
};

struct Case {
  const char* what;
  std::string text;
  std::string result;
};

// ---- Images -------------------------------------------------------------------------------

TEST_F(XyCodesTest, PixelSizeAndLoad) {
  if (!SoftImages()) GTEST_SKIP() << "the kit makes no soft images here";
  // Codes name files from the Data folder, so Picture/p.png is this file.
  WritePng(game_ / "Data" / "Picture" / "p.png", 3, 2);
  // (2, 1) is the last pixel. The pixel answer lists alpha, red, green and blue on separate lines.
  // X=3 is past the last column, and maxX and maxY report the size. A load reports each array it
  // creates, so loading into existing arrays answers only 1.
  const Rgba c = Pattern(2, 1);
  const Case cases[] = {
      {"pixel", "<<GET_IMAGE_ARGB_X=2/Y=1>>Picture/p.png",
       std::to_string(c.a) + "\n" + std::to_string(c.r) + "\n" + std::to_string(c.g) + "\n" + std::to_string(c.b)},
      {"outside", "<<GET_IMAGE_ARGB_X=3/Y=0>>Picture/p.png", "<<X_Y_Over>> maxX=3/maxY=2"},
      {"no /Y=", "<<GET_IMAGE_ARGB_X=3>>Picture/p.png", "<<ERROR>> Missing \"/Y=\""},
      {"size", "<<GET_IMAGE_SIZE>>Picture/p.png", "3\n2"},
      {"missing size", "<<GET_IMAGE_SIZE>>Picture/none.png", "<NotFound>"},
      {"four new arrays", "<<LOAD_IMAGE_TO_XY/A=1/R=2/G=3/B=4>>Picture/p.png",
       "1\nA = New XY[1] created.\nR = New XY[2] created.\nG = New XY[3] created.\nB = New XY[4] created."},
      {"again", "<<LOAD_IMAGE_TO_XY/A=1/R=2/G=3/B=4>>Picture/p.png", "1"},
      {"by name", "<<LOAD_IMAGE_TO_XYN/A=al/R=re/G=gr/B=bl>>Picture/p.png",
       "1\nA = New XY[\"al\"] created.\nR = New XY[\"re\"] created.\nG = New XY[\"gr\"] created.\nB = New XY[\"bl\"] "
       "created."},
      {"bad form", "<<LOAD_IMAGE_TO_XYX/A=1>>Picture/p.png", "<<Error>> Invalid Code <<LOAD_IMAGE_TO_XY?"},
      {"no file", "<<LOAD_IMAGE_TO_XY/A=1>>", "<<NotFound>>"},
  };
  for (const Case& k : cases) EXPECT_EQ(Run(k.text), k.result) << k.what;
  // [x][y]: three rows of two cells each.
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) {
      // Loaded arrays are [x][y]: array 1 holds alpha, 2 red, and the named bl blue.
      EXPECT_EQ(GetXYCellByNumber(1, x, y), Pattern(x, y).a);
      EXPECT_EQ(GetXYCellByNumber(2, x, y), Pattern(x, y).r);
      EXPECT_EQ(GetXYCellByName("bl", x, y), Pattern(x, y).b);
    }
  // Three rows, one per x of the 3-wide image.
  EXPECT_EQ(GetXYArrayRowCountByNumber(2), 3);
  // "/R=" alone fills red and leaves every other array alone.
  LiveXYArrays.Clear();
  LiveXYArrays.byNumber[8] = {{99}};
  EXPECT_EQ(Run("<<LOAD_IMAGE_TO_XY/R=7>>Picture/p.png"), "1\nR = New XY[7] created.");
  EXPECT_EQ(GetXYCellByNumber(7, 1, 1), Pattern(1, 1).r);
  EXPECT_EQ(LiveXYArrays.byNumber.size(), 2u);
  EXPECT_EQ(LiveXYArrays.byNumber[8], (XYArray{{99}}));
}

TEST_F(XyCodesTest, SavePng) {
  if (!SoftImages()) GTEST_SKIP() << "the kit makes no soft images here";
  // Red comes from array 2, three rows (x) of two cells (y), and green from array 3, a single
  // cell.
  LiveXYArrays.byNumber[2] = {{10, 11}, {20, 21}, {30, 31}};
  LiveXYArrays.byNumber[3] = {{5}};
  // No alpha: opaque; size from the longest array (3 rows) and its widest row (2 cells).
  EXPECT_EQ(Run("<<SAVE_PNG_FROM_XY/R=2/G=3/B=9>>Picture/out.png"), "1\nB = XY[9] does not exist.");
  int w = 0, h = 0;
  const std::vector<uint8_t> pixels = ReadPng(game_ / "Data" / "Picture" / "out.png", w, h);
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // Rows come back top to bottom with 3 pixels of 4 bytes each, so pixel (x, y) starts at (y ×
      // 3 + x) × 4.
      const uint8_t* p = &pixels[(static_cast<size_t>(y) * 3 + x) * 4];
      // Red is array 2's cell [x][y], 10 × (x + 1) + y; green has a value only at (0, 0), and
      // blue's array is missing, so it is 0.
      EXPECT_EQ(p[0], 10 * (x + 1) + y);
      EXPECT_EQ(p[1], x == 0 && y == 0 ? 5 : 0);
      EXPECT_EQ(p[2], 0);
      EXPECT_EQ(p[3], 255);
    }
  // XSIZE=100000 is refused with <<SizeError>>, and no file is written. A missing named array is
  // reported, but with the sizes given the save still answers 1.
  const Case cases[] = {
      {"bad form", "<<SAVE_PNG_FROM_XY?/R=2>>x.png", "0 <<Error>> Invalid Code <<SAVE_PNG_FROM_XY?>>  ?=N or / "},
      {"a size the writer cannot hold", "<<SAVE_PNG_FROM_XY/R=2/XSIZE=100000>>Picture/big.png", "<<SizeError>>"},
      {"no file", "<<SAVE_PNG_FROM_XY/R=2>>", "<<NotFound>>"},
      {"named, missing", "<<SAVE_PNG_FROM_XYN/B=none/XSIZE=2/YSIZE=2>>Picture/n.png",
       "1\nB = XY[\"none\"] does not exist."},
  };
  for (const Case& k : cases) EXPECT_EQ(Run(k.text), k.result) << k.what;
  // The refused size touched no array.
  EXPECT_EQ(LiveXYArrays.byNumber[2].size(), 3u);
  EXPECT_FALSE(fs::exists(game_ / "Data" / "Picture" / "big.png"));
  // A given array keeps the picture's size it was grown to; its own cells stay.
  EXPECT_EQ(Run("<<SAVE_PNG_FROM_XY/G=3/XSIZE=4/YSIZE=3>>Picture/grown.png"), "1");
  EXPECT_EQ(LiveXYArrays.byNumber[3], (XYArray{{5, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
}

// A channel whose next key is absent ends before a later channel or the file name (and,
// saving, before the size keys), so names hold neither; numbers read as before.
TEST_F(XyCodesTest, ChannelValuesWithoutTheirNextKey) {
  // The loads make an array for each channel key even though the file is missing, so each case
  // still creates its arrays. Saves with no size, or XSIZE=0, answer <<SizeError>> and write
  // nothing.
  const Case cases[] = {
      {"red alone", "<<LOAD_IMAGE_TO_XYN/R=red>>Picture/none.png", "<<NotFound>>\nR = New XY[\"red\"] created."},
      {"alpha and red", "<<LOAD_IMAGE_TO_XYN/A=al/R=re>>Picture/none.png",
       "<<NotFound>>\nA = New XY[\"al\"] created.\nR = New XY[\"re\"] created."},
      {"no green between red and blue", "<<LOAD_IMAGE_TO_XYN/R=r2/B=bl>>Picture/none.png",
       "<<NotFound>>\nR = New XY[\"r2\"] created.\nB = New XY[\"bl\"] created."},
      {"no red between alpha and green", "<<LOAD_IMAGE_TO_XYN/A=a2/G=gr>>Picture/none.png",
       "<<NotFound>>\nA = New XY[\"a2\"] created.\nG = New XY[\"gr\"] created."},
      {"saving red alone", "<<SAVE_PNG_FROM_XYN/R=none>>Picture/o.png", "<<SizeError>>\nR = XY[\"none\"] does not exist."},
      {"saving green before the size", "<<SAVE_PNG_FROM_XYN/G=gone/XSIZE=0/YSIZE=2>>Picture/o.png",
       "<<SizeError>>\nG = XY[\"gone\"] does not exist."},
      {"saving by number", "<<SAVE_PNG_FROM_XY/R=9/XSIZE=0>>Picture/o.png", "<<SizeError>>\nR = XY[9] does not exist."},
  };
  for (const Case& k : cases) EXPECT_EQ(Run(k.text), k.result) << k.what;
  for (const char* name : {"red", "al", "re", "r2", "bl", "a2", "gr"}) EXPECT_TRUE(XYArrayExistsByName(name)) << name;
  // Exactly seven names: no name took in a later key or the file name.
  EXPECT_EQ(LiveXYArrays.byName.size(), 7u);
  EXPECT_FALSE(fs::exists(game_ / "Data" / "Picture" / "o.png"));
}

// ---- Data blocks ----------------------------------------------------------------------------

TEST_F(XyCodesTest, DataBlocks) {
  // Array 1 is ragged; its third row holds one cell and reads as 0 past it.
  LiveXYArrays.byNumber[1] = {{2, 0}, {0, 5}, {1}};
  LiveXYArrays.byNumber[2] = {{10, 10}, {10, 10}};
  // EX and EY include their ends, so NUM=7 over x 0 to 2 and y 0 to 1 fills 3 rows of 2. Division
  // skips a 0 in the block: 10 / 2 = 5, 10 / 5 = 2, and the cells facing 0 keep 10. Adding array 1
  // at (1, 2) grows the new array n to 4 × 4, and n/x names n. A block reaching row or cell 10000
  // exceeds the limit.
  const Case cases[] = {
      {"NUM over [0,0 ~ 2,1]", "<<DATA_TO_XY/NUM=7/SX=0/EX=2/SY=0/EY=1/TO/TARGET_XY=5>>",
       "1 <<OK>>\nNUM=7[0,0 ~ 2,1] => XY[0,0]"},
      {"divide keeps cells where the block holds 0", "<<DATA_TO_XY/XY=1/EX=1/TO/=/TARGET_XY=2>>",
       "1 <<OK>>\nXY=1[0,0 ~ 1,1] [/]=> XY[0,0]"},
      {"whole array added at (1, 2) by name", "<<DATA_TO_XY/XY=1/TO+=/TX=1/TY=2/TARGET_XYN=n/x>>",
       "1 <<OK>>\nXY=1[0,0 ~ 2,1] [+]=> XY[1,2]"},
      {"EX equal to SX", "<<DATA_TO_XY/NUM=7/EX=0/EY=1/TO/TARGET_XY=6>>", "<<Error>> input X size = 0"},
      {"missing source array", "<<DATA_TO_XY/XY=40/TO=/TARGET_XY=6>>", "<<Error>> input X size = 0"},
      {"SX > EX", "<<DATA_TO_XY/XY=1/SX=3/EX=1/TO/TARGET_XY=6>>", "<<Error>> SX > EX"},
      {"TX -1", "<<DATA_TO_XY/NUM=1/EX=1/EY=1/TO/TX=-1/TARGET_XY=6>>", "<<Error>> \"TARGET_X\" < 0 "},
      {"TY -1", "<<DATA_TO_XY/NUM=1/EX=1/EY=1/TO/TX=0/TY=-1/TARGET_XY=6>>", "<<Error>> \"TARGET_Y\" < 0 "},
      {"no operation", "<<DATA_TO_XY/NUM=1/TARGET_XY=6>>",
       "<<Error>> Missing \"TO(TO=) or TO+= or TO-= or TO*= or TO/=\""},
      {"no target", "<<DATA_TO_XY/NUM=1/TO/>>", "<<Error>> Missing \"TARGET_XY=\" or \"TARGET_XYN=\""},
      {"no source", "<<DATA_TO_XY//TO/TARGET_XY=6>>", "<<Error>> DATA_NAME => not found"},
      {"unknown source", "<<DATA_TO_XY/FOO=1/TO/TARGET_XY=6>>", "<<Error>> No Matching Input Data => [FOO=1]"},
      {"EX 2,000,000,000", "<<DATA_TO_XY/NUM=1/EX=2000000000/EY=1/TO/TARGET_XY=6>>",
       "<<Error>> XY Size Limit 10000"},
      {"a target reaching row 10000", "<<DATA_TO_XY/NUM=1/EX=1/EY=1/TO/TX=9999/TARGET_XY=6>>",
       "<<Error>> XY Size Limit 10000"},
      {"a target reaching cell 10000", "<<DATA_TO_XY/NUM=1/EX=1/EY=1/TO/TX=0/TY=9999/TARGET_XY=6>>",
       "<<Error>> XY Size Limit 10000"},
  };
  for (const Case& k : cases) EXPECT_EQ(Run(k.text), k.result) << k.what;
  EXPECT_EQ(LiveXYArrays.byNumber[5], (XYArray{{7, 7}, {7, 7}, {7, 7}}));
  EXPECT_EQ(LiveXYArrays.byNumber[2], (XYArray{{5, 10}, {10, 2}}));
  EXPECT_EQ(LiveXYArrays.byName["n"], (XYArray{{0, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 5}, {0, 0, 1, 0}}));
  EXPECT_FALSE(XYArrayExistsByNumber(6));  // no failure touched its target
  // A block copied onto its own array reads the old values.
  EXPECT_EQ(Run("<<DATA_TO_XY/XY=2/TO+=/TX=1/TARGET_XY=2>>"), "1 <<OK>>\nXY=2[0,0 ~ 1,1] [+]=> XY[1,0]");
  EXPECT_EQ(LiveXYArrays.byNumber[2], (XYArray{{5, 10}, {15, 12}, {10, 2}}));
}

TEST_F(XyCodesTest, MapSources) {
  // A 5 × 4 map. The wall is at (1, 1), and at (3, 2) kWall is set on layer 1 over kBaseChip + 2
  // on the default layer.
  MakeMap(5, 4, 2);
  GameMap.chipAttributes[kWall] = 0xF;
  GameMap.chipTags[kWall] = 6;
  GameMap.chipTags[kBaseChip + 2] = 3;
  GameMap.loopHorizontal = GameMap.loopVertical = false;
  SetTile(1, 1, kWall);
  SetTile(3, 2, kWall, 1);
  SetTile(3, 2, kBaseChip + 2);
  EXPECT_EQ(Run("<<DATA_TO_XY/MAP_OX/TO/TARGET_XY=1>>"), "1 <<OK>>\nMAP_OX[0,0 ~ 4,3] => XY[0,0]");
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 4; ++y)
      EXPECT_EQ(GetXYCellByNumber(1, x, y), GameMap.IsPassable(2 * x, 2 * y, 0, 0, true) ? 1 : 0) << x << "," << y;
  EXPECT_EQ(GetXYCellByNumber(1, 1, 1), 0);
  EXPECT_EQ(Run("<<DATA_TO_XY/MAP_CHIP/TO/TARGET_XY=2>>"), "1 <<OK>>\nMAP_CHIP[0,0 ~ 4,3] => XY[0,0]");
  EXPECT_EQ(GetXYCellByNumber(2, 1, 1), kWall);
  EXPECT_EQ(GetXYCellByNumber(2, 3, 2), kWall);  // the top layer first
  // SX=1 shifts the block, so target x 0 reads map x 1. (0, 1) is the wall at (1, 1), and (2, 2)
  // is map (3, 2), whose top chip's tag 6 wins over tag 3.
  EXPECT_EQ(Run("<<DATA_TO_XY/MAP_TAG/SX=1/TO/TARGET_XY=3>>"), "1 <<OK>>\nMAP_TAG[1,0 ~ 4,3] => XY[0,0]");
  EXPECT_EQ(GetXYCellByNumber(3, 0, 1), 6);
  EXPECT_EQ(GetXYCellByNumber(3, 2, 2), 6);
  EXPECT_EQ(Run("<<DATA_TO_XY/MAP_DIR/TO/TARGET_XY=4>>"), "1 <<OK>>\nMAP_DIR[0,0 ~ 4,3] => XY[0,0]");
  // The code built the passage grid and copied it as it stands.
  ASSERT_EQ(GameMap.passageGrid.size(), 5u);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 4; ++y) EXPECT_EQ(GetXYCellByNumber(4, x, y), GameMap.passageGrid[x][y]);
  EXPECT_EQ(Run("<<DATA_TO_XY/MAP_OTHER/TO/TARGET_XY=5>>"), "1 <<OK>>\nMAP_OTHER[0,0 ~ 4,3] => XY[0,0]");
  // MAP_OTHER also spans the map's five columns.
  EXPECT_EQ(GetXYArrayRowCountByNumber(5), 5);
  // The minimap form: passability times 255 (white floor, black walls).
  EXPECT_EQ(Run("<<DATA_TO_XY/NUM=255/EX=4/EY=3/TO*=/TARGET_XY=1>>"), "1 <<OK>>\nNUM=255[0,0 ~ 4,3] [*]=> XY[0,0]");
  EXPECT_EQ(GetXYCellByNumber(1, 0, 0), 255);
  EXPECT_EQ(GetXYCellByNumber(1, 1, 1), 0);
}

// The passage bits while the grid is still being built are zeros; the call that finishes
// the build copies the grid.
TEST_F(XyCodesTest, PassageBitsWhileTheGridIsBeingBuilt) {
  MakeMap(5, 4, 1);
  GameMap.chipAttributes[kWall] = 0xF;
  SetTile(1, 1, kWall);
  SetWholeMapPassageBudgetForTest(4);  // one column of the map per call
  // false: this build call stops after column 0.
  EXPECT_FALSE(GameMap.BuildPassageGrid(false, 0, 0, kWholeMap, kWholeMap));
  const std::string copied = "1 <<OK>>\nMAP_DIR[0,0 ~ 4,3] => XY[0,0]";
  EXPECT_EQ(Run("<<DATA_TO_XY/MAP_DIR/TO/TARGET_XY=4>>"), copied);
  // The code's own call built column 1 and left the grid unfinished, so the next column is 2 and
  // the copy is all zeros.
  EXPECT_EQ(GameMap.passageGridComplete, 0);
  EXPECT_EQ(GameMap.passageGridNextColumn, 2);
  EXPECT_EQ(LiveXYArrays.byNumber[4], XYArray(5, std::vector<int32_t>(4, 0)));
  // A budget large enough for the whole map lets the next call finish the grid and copy the real
  // bits.
  SetWholeMapPassageBudgetForTest(2000000000);
  EXPECT_EQ(Run("<<DATA_TO_XY/MAP_DIR/TO/TARGET_XY=4>>"), copied);
  EXPECT_EQ(GameMap.passageGridComplete, 1);
  const XYArray& bits = LiveXYArrays.byNumber[4];
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 4; ++y) EXPECT_EQ(bits[x][y], GameMap.passageGrid[x][y]) << x << "," << y;
  EXPECT_EQ(bits[1][1], 0);   // the wall
  EXPECT_NE(bits[0][0], 0);   // the floor beside it
}

}  // namespace

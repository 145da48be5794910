/*
 * Tests the image-file helpers against real PNG files. A fixture makes a game folder for each
 * process under PLAYER_BINARY_DIR with a Data subfolder, points GameFolder at it, and clears the
 * helpers' file cache before and after each test. libpng writes the test images and reads the
 * saved ones back, so the helpers are checked against an independent codec. The cases cover size
 * and pixel queries, refused and missing names, a five-entry least-recently-used cache, the round
 * trip between PNG files and the per-channel XY tables, and size checks. The last test builds an
 * image from the tables on an offscreen renderer.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/image_file_helpers.h"
#include "gamedata_test_support.h"
#include "platform/dx.h"

namespace fs = std::filesystem;

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

// Writes an RGBA PNG whose pixel (x, y) is colour(x, y).
template <typename Colour>
void WritePng(const fs::path& path, int width, int height, Colour colour) {
  // Saved names may hold folders such as Picture/, so the parent folders are made first. ASSERT_NE
  // only leaves this function, so the test goes on.
  fs::create_directories(path.parent_path());
  FILE* f = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The null error arguments leave libpng's default error handling in place.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One row of width times 4 bytes is reused for every line. The size_t cast keeps the product out
  // of int arithmetic.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = colour(x, y);
      uint8_t* p = &row[static_cast<size_t>(x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Reads a PNG as RGBA rows.
std::vector<std::vector<Rgba>> ReadPng(const fs::path& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::vector<Rgba>> out;
  // On failure an empty table comes back and width and height are left as they were, so callers
  // check the size before indexing.
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  // The buffer size is computed after the format is set to RGBA, so it covers four bytes a pixel.
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows.
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return out;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  out.assign(static_cast<size_t>(height), std::vector<Rgba>(static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Pixels are row-major: in an image 3 wide, (2, 1) starts at byte (1 * 3 + 2) * 4 = 20.
      const uint8_t* p = &buffer[(static_cast<size_t>(y) * width + x) * 4];
      out[y][x] = {p[0], p[1], p[2], p[3]};
    }
  return out;
}

Rgba Pattern(int x, int y) {
  // Each channel depends on x and y differently, so a swapped channel or axis shows up. For
  // example (2, 1) gives {80, 50, 3, 253}, and values past 255 wrap in the uint8_t cast.
  return {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 50), static_cast<uint8_t>(x + y),
          static_cast<uint8_t>(255 - x)};
}

class ImageFileHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameDataTest();
    // Clearing the cache keeps entries from an earlier test from answering for this test's files.
    ClearImageFileCacheForTest();
    game_ = fs::path(PLAYER_BINARY_DIR) / ("image_helpers_game." + std::to_string(getpid()));
    fs::remove_all(game_);
    fs::create_directories(game_ / "Data");
    GameFolder = game_.string() + "/";
    // The probe skips every test of this fixture where the platform layer cannot make soft images.
    const int probe = DxCreateSoftImage(1, 1);
    if (probe == -1) GTEST_SKIP() << "the kit makes no soft images here";
    DxDeleteSoftImage(probe);
  }
  void TearDown() override {
    ClearImageFileCacheForTest();
    // GameFolder goes back to the shared test folder before this test's folder is removed.
    GameFolder = TestGameFolder();
    fs::remove_all(game_);
  }
  fs::path game_;
};

TEST_F(ImageFileHelpersTest, SizeAndPixels) {
  WritePng(game_ / "Data" / "Picture" / "p.png", 3, 2, Pattern);
  // The size answer is the width and the height joined by a line feed.
  EXPECT_EQ(GetImageFileSize("Picture/p.png"), "3\n2");
  const Rgba c = Pattern(2, 1);
  // A pixel answer gives alpha first, then red, green and blue.
  EXPECT_EQ(GetImageFilePixel(2, 1, "Picture/p.png"),
            std::to_string(c.a) + "\n" + std::to_string(c.r) + "\n" + std::to_string(c.g) + "\n" +
                std::to_string(c.b));
  // x equal to the width is already outside, as is a negative y, and both give the same over-range
  // text.
  EXPECT_EQ(GetImageFilePixel(3, 0, "Picture/p.png"), "<<X_Y_Over>> maxX=3/maxY=2");
  EXPECT_EQ(GetImageFilePixel(0, -1, "Picture/p.png"), "<<X_Y_Over>> maxX=3/maxY=2");
}

TEST_F(ImageFileHelpersTest, MissingAndRefusedNames) {
  ReportWatch watch;
  // An empty name answers NotFound quietly, but a missing file is reported, and a failed lookup
  // adds nothing to the cache.
  EXPECT_EQ(GetImageFileSize(""), "<NotFound>");
  EXPECT_FALSE(watch.Reported());
  EXPECT_EQ(GetImageFileSize("none.png"), "<NotFound>");
  EXPECT_NE(watch.Text().find("「none.png」が見つかりません"), std::string::npos);
  EXPECT_TRUE(ImageFileCache.empty());
  watch.Clear();
  // A name leaving the game folder, or a drive-style name, is refused. The pixel query's answer
  // has double angle brackets and the size query's has single ones.
  EXPECT_EQ(GetImageFilePixel(0, 0, "../../x.png"), "<<InvalidFileName>>");
  EXPECT_NE(watch.Text().find("ゲームフォルダ外部には"), std::string::npos);
  EXPECT_EQ(GetImageFileSize("C:/x.png"), "<InvalidFileName>");
}

TEST_F(ImageFileHelpersTest, GameFolderNamesAndCaseShareTheCache) {
  WritePng(game_ / "Data" / "a.png", 1, 1, Pattern);
  WritePng(game_ / "top.png", 2, 1, Pattern);
  // Names are relative to Data, and ../ reaches the game folder itself.
  EXPECT_EQ(GetImageFileSize("../top.png"), "2\n1");
  EXPECT_EQ(GetImageFileSize("a.png"), "1\n1");
  EXPECT_EQ(GetImageFileSize("A.PNG"), "1\n1");
  EXPECT_EQ(GetImageFileSize("../Data/a.png"), "1\n1");
  // Four lookups of two files leave three entries, so at least two spellings of a.png found the
  // same entry.
  ASSERT_EQ(ImageFileCache.size(), 3u);
  EXPECT_EQ(ImageFileCache[1].key, "a.png");
  // A cached file is not read again.
  fs::remove(game_ / "Data" / "a.png");
  // The file is gone from disk, so this answer can only come from the cache.
  EXPECT_EQ(GetImageFileSize("a.png"), "1\n1");
}

// The i-th picture's name, f<i>.png.
std::string PictureName(int i) {
  std::string name(1, 'f');
  name += std::to_string(i);
  return name += ".png";
}

// Trace: f0 to f4 fill the cache with f0 first; touching f0 gives f1, f2, f3, f4, f0; loading f5
// drops the front, f1, leaving f2 to f5 in front and f5 at the back.
TEST_F(ImageFileHelpersTest, CacheKeepsFiveLeastRecentlyUsedFirst) {
  for (int i = 0; i < 6; ++i) WritePng(game_ / "Data" / PictureName(i), i + 1, 1, Pattern);
  for (int i = 0; i < 5; ++i) GetImageFileSize(PictureName(i));
  GetImageFileSize("f0.png");  // now the most recent
  GetImageFileSize("f5.png");  // drops f1
  ASSERT_EQ(ImageFileCache.size(), 5u);
  EXPECT_EQ(ImageFileCache.front().key, "f2.png");
  EXPECT_EQ(ImageFileCache.back().key, "f5.png");
  fs::remove(game_ / "Data" / "f1.png");
  // f1 now answers NotFound, which shows it was evicted and not still cached.
  EXPECT_EQ(GetImageFileSize("f1.png"), "<NotFound>");
  EXPECT_EQ(GetImageFileSize("f0.png"), "1\n1");
}

TEST_F(ImageFileHelpersTest, PngToXYAndBack) {
  WritePng(game_ / "Data" / "in.png", 4, 3, Pattern);
  PixelTable a, r, g, b;
  // The tables are indexed [x][y]. Column 0 starts with five cells, so the load must grow the
  // table without trimming cell 4, which lies below the 3-row image.
  r = {{7, 7, 7, 7, 99}};  // cells outside the image keep their values
  ASSERT_EQ(LoadImageFileToXY(a, r, g, b, "in.png"), "1");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].size(), 5u);
  EXPECT_EQ(r[0][4], 99);
  EXPECT_EQ(r[1].size(), 3u);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) {
      const Rgba c = Pattern(x, y);
      EXPECT_EQ(r[x][y], c.r);
      EXPECT_EQ(g[x][y], c.g);
      EXPECT_EQ(b[x][y], c.b);
      EXPECT_EQ(a[x][y], c.a);
    }

  // The helper makes the nested Out/deep folders itself, and the file is read back with libpng,
  // which is row-major, hence pixels[y][x].
  ASSERT_EQ(SavePngFromXY(4, 3, &a, &r, &g, &b, "Out/deep/out.png"), "1");
  int w = 0, h = 0;
  const auto pixels = ReadPng(game_ / "Data" / "Out" / "deep" / "out.png", w, h);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 3);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) {
      const Rgba c = Pattern(x, y), p = pixels[y][x];
      EXPECT_EQ(p.r, c.r);
      EXPECT_EQ(p.g, c.g);
      EXPECT_EQ(p.b, c.b);
      EXPECT_EQ(p.a, c.a);
    }
}

TEST_F(ImageFileHelpersTest, BackslashesInASavedNameSeparateFolders) {
  ASSERT_EQ(SavePngFromXY(1, 1, nullptr, nullptr, nullptr, nullptr, "Shots\\one.png"), "1");
  EXPECT_TRUE(fs::exists(game_ / "Data" / "Shots" / "one.png"));
  ASSERT_EQ(SavePngFromXY(1, 1, nullptr, nullptr, nullptr, nullptr, "..\\Top\\two.png"), "1");
  EXPECT_TRUE(fs::exists(game_ / "Top" / "two.png"));
  // A lookup spelled with a backslash finds the file just saved.
  EXPECT_EQ(GetImageFileSize("Shots\\one.png"), "1\n1");
}

TEST_F(ImageFileHelpersTest, SavingWithoutTablesGivesOpaqueBlack) {
  // With no tables at all, every pixel is saved as black with full alpha.
  ASSERT_EQ(SavePngFromXY(2, 2, nullptr, nullptr, nullptr, nullptr, "black.png"), "1");
  int w = 0, h = 0;
  const auto pixels = ReadPng(game_ / "Data" / "black.png", w, h);
  ASSERT_EQ(w, 2);
  for (const auto& row : pixels)
    for (const Rgba& p : row) {
      EXPECT_EQ(p.r + p.g + p.b, 0);
      EXPECT_EQ(p.a, 255);
    }
}

TEST_F(ImageFileHelpersTest, SavingRefusesSizesAndNamesBeforeMakingAnything) {
  PixelTable r;
  ReportWatch watch;
  // A zero or negative side, a side above the platform's largest image, and a very tall height are
  // all refused. The r table is never grown and nothing is reported.
  EXPECT_EQ(SavePngFromXY(0, 5, nullptr, &r, nullptr, nullptr, "x.png"), "<<SizeError>>");
  EXPECT_EQ(SavePngFromXY(5, -1, nullptr, &r, nullptr, nullptr, "x.png"), "<<SizeError>>");
  const int most = DxGetMaxImageSize();
  EXPECT_EQ(SavePngFromXY(most + 1, 1, nullptr, &r, nullptr, nullptr, "x.png"), "<<SizeError>>");
  EXPECT_EQ(SavePngFromXY(1, 2000000000, nullptr, &r, nullptr, nullptr, "x.png"), "<<SizeError>>");
  EXPECT_TRUE(r.empty());
  EXPECT_FALSE(watch.Reported());
  // Building an image applies the same width limit and also leaves the table untouched.
  EXPECT_EQ(-1, MakeGraphicFromPixelArrays(most + 1, 1, r, r, r, r));
  EXPECT_TRUE(r.empty());

  // A refused name is reported, and no folder is made on the way, not even the sub folder named in
  // a path that climbs back out.
  EXPECT_EQ(SavePngFromXY(1, 1, nullptr, nullptr, nullptr, nullptr, "../../made/x.png"),
            "<<InvalidFileName>>");
  EXPECT_TRUE(watch.Reported());
  EXPECT_FALSE(fs::exists(game_.parent_path() / "made"));
  EXPECT_EQ(SavePngFromXY(1, 1, nullptr, nullptr, nullptr, nullptr, "sub/../../../made2/x.png"),
            "<<InvalidFileName>>");
  EXPECT_FALSE(fs::exists(game_.parent_path() / "made2"));
  EXPECT_FALSE(fs::exists(game_ / "Data" / "sub"));
}

TEST_F(ImageFileHelpersTest, LoadingTooLargeAnImageIsRefused) {
  const int most = DxGetMaxImageSize();
  // The file itself is valid; only its width, one past the largest image, must be refused on load.
  WritePng(game_ / "Data" / "wide.png", most + 1, 1, [](int, int) { return Rgba{1, 2, 3, 4}; });
  PixelTable a, r, g, b;
  EXPECT_EQ(LoadImageFileToXY(a, r, g, b, "wide.png"), "<<SizeError>>");
  EXPECT_TRUE(r.empty());
}

}  // namespace

namespace {

TEST(MakeGraphicFromPixelArrays, TablesBecomeAnImageOfTheirSize) {
  // The offscreen video driver lets the renderer start without a display, and the test is skipped
  // where it still cannot start.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  DxInitOptions options;
  options.width = 64;
  options.height = 48;
  options.hidden = true;
  if (DxInit(options) != 0) GTEST_SKIP() << "no renderer here";
  // r starts with a single column holding 255, and the other tables start empty.
  PixelTable a, r = {{255}}, g, b;
  const int image = MakeGraphicFromPixelArrays(3, 2, a, r, g, b);
  ASSERT_NE(image, -1);
  int w = 0, h = 0;
  EXPECT_EQ(DxGetImageSize(image, &w, &h), 0);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // The tables grew to cover the image.
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(r[0], (std::vector<int32_t>{255, 0}));
  // A zero width is refused here too, after the image above was made.
  EXPECT_EQ(MakeGraphicFromPixelArrays(0, 2, a, r, g, b), -1);
  DxCloseHandle(image);
  DxShutdown();
}

}  // namespace

// Small files that declare huge images: every loader of game images reads the size from the
// header and refuses such a file, with a report naming it, before anything is allocated for
// its pixels; the image codes answer its size from the header alone.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/format_text.h"
#include "foundation/image_file_helpers.h"
#include "foundation/image_size_check.h"
#include "foundation_fixture.h"
#include "messages/message_table.h"
#include "support/hostile_media.h"
#include "support/image_bytes.h"
#include "support/quiet_reports.h"

namespace {

using testsupport::Bytes;
using testsupport::Le16;

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
void NoFlush(png_structp) {}

// A one-bit grey PNG of side x side, all black: its rows of zeros compress to a few bytes each.
Bytes BlackPng(int side) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const Bytes row(static_cast<size_t>(side + 7) / 8, 0);
  for (int y = 0; y < side; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A 35-byte GIF: the logical screen and one frame of side x side with two bytes of data.
Bytes GifHeader(uint32_t side) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  Le16(b, side), Le16(b, side);
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // a two-colour table
  b.push_back(0x2C);
  Le16(b, 0), Le16(b, 0), Le16(b, side), Le16(b, side);
  b.insert(b.end(), {0, 2, 1, 0x44, 0});
  b.resize(35, 0x3B);
  return b;
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class ImageBombsTest : public KitGameFolderTest {
 protected:
  // Reports reach LastErrorText without a box or a key wait.
  void SetUp() override {
    KitGameFolderTest::SetUp();
    quiet_.emplace();
  }
  void TearDown() override {
    quiet_.reset();
    KitGameFolderTest::TearDown();
  }
  void Write(const std::string& rel, const Bytes& bytes) const {
    WriteFile(rel, std::string(bytes.begin(), bytes.end()));
  }
  // The refusal's report: the image's size and the bounds, then the file's name.
  static std::string Refusal(int64_t w, int64_t h) {
    return FormatMessageText(
        GetMessageText(L"■画像が大きすぎるため読み込めません（%s x %s ピクセル、上限は一辺 %s ピクセル、全体 %s ピクセル）"),
        std::to_string(w).c_str(), std::to_string(h).c_str(), std::to_string(MaxDecodedImageSide()).c_str(),
        std::to_string(MaxDecodedImagePixels()).c_str());
  }
  // Checks the latest report and forgets it.
  static void ExpectRefused(const std::string& name, int64_t w, int64_t h) {
    EXPECT_EQ(LastErrorText.rfind(Refusal(w, h) + "\n", 0), 0u) << LastErrorText;
    EXPECT_NE(LastErrorText.find(name), std::string::npos) << LastErrorText;
    LastErrorText.clear();
  }

 private:
  std::optional<testsupport::QuietReports> quiet_;
};

TEST_F(ImageBombsTest, HugeDeclaredImagesAreRefusedBeforeDecoding) {
  struct Bomb {
    const char* name;
    Bytes bytes;
    int64_t side;
  } bombs[] = {
      {"bomb.png", BlackPng(16384), 16384},
      {"bomb.bmp", testsupport::BmpHeader(30000, 30000), 30000},
      {"bomb.gif", GifHeader(65535), 65535},
  };
  ASSERT_LT(bombs[0].bytes.size(), 64u * 1024);
  ASSERT_EQ(bombs[1].bytes.size(), 70u);
  ASSERT_EQ(bombs[2].bytes.size(), 35u);
  // A small image of each path loads (the refusals below are the size's, not the path's).
  ASSERT_TRUE(WritePng(Path("Data/Picture/small.png"), 4, 3, [](int, int) { return 0x102030u; }));
  ASSERT_TRUE(LoadGraphic(1, 1, "Picture/small.png", 0));
  EXPECT_EQ(GetImageFilePixel(3, 2, "Picture/small.png"), "255\n16\n32\n48");

  const long before = PeakKiB();
  for (const Bomb& b : bombs) {
    SCOPED_TRACE(b.name);
    const std::string name = std::string("Picture/") + b.name;
    Write("Data/" + name, b.bytes);
    LastErrorText.clear();
    // Pictures, window images and tiles.
    EXPECT_FALSE(LoadGraphic(1, 1, name, 0));
    ExpectRefused(name, b.side, b.side);
    EXPECT_EQ(LoadDivGraphic(1, 1, nullptr, true, name), -1);
    ExpectRefused(name, b.side, b.side);
    EXPECT_EQ(ImageOfGameFileBytes(Path("Data/" + name), b.bytes), -1);
    ExpectRefused(name, b.side, b.side);
    EXPECT_EQ(OpenGameFile(10, 0, Path("Data/" + name)), -1);
    ExpectRefused(name, b.side, b.side);
    // The image codes: the size from the header, unreported; the pixels refused.
    EXPECT_EQ(GetImageFileSize(name), std::to_string(b.side) + "\n" + std::to_string(b.side));
    EXPECT_TRUE(LastErrorText.empty()) << LastErrorText;
    EXPECT_EQ(GetImageFilePixel(0, 0, name), "<<NotFound>>");
    ExpectRefused(name, b.side, b.side);
    // Into XY arrays: refused before the tables grow.
    PixelTable alpha, red, green, blue{{1, 2}};
    EXPECT_EQ(LoadImageFileToXY(alpha, red, green, blue, name), "<<SizeError>>");
    ExpectRefused(name, b.side, b.side);
    EXPECT_TRUE(alpha.empty() && red.empty() && green.empty());
    EXPECT_EQ(blue, (PixelTable{{1, 2}}));
  }
  EXPECT_LT(PeakKiB() - before, 64 * 1024) << "a refused image was allocated";
  EXPECT_EQ(ImageCache.index.count("Picture/bomb.png"), 0u);
}

// Files whose header a decoder reads otherwise than it seems to say (a TIFF naming its sides
// twice, 40000 then 1) or that cost a decode per copy of a scan (a JPEG of 4000 scans): not
// decoded, reported with the bound that refused them, with no memory spent on what they
// declare.
TEST_F(ImageBombsTest, FilesTheDecoderWouldReadOtherwiseAreReportedByTheirBound) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string report;
  } cases[] = {
      {"Picture/twice.tif",
       testsupport::TiffOf(true, {{{256, 3, 1, 40000}, {256, 3, 1, 1}, {257, 3, 1, 40000}, {257, 3, 1, 1}}}),
       GetMessageText(L"■画像ファイルが大きさを二重に指定しているため読み込めません")},
      {"Picture/scans.jpg", testsupport::ProgressiveJpeg(2048, 2048, 4000),
       FormatMessageText(GetMessageText(L"■画像のスキャンが多すぎるため読み込めません（上限は %s スキャン、全スキャンで %s ピクセル）"),
                         "64", "1073741824")},
  };
  const long before = PeakKiB();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(std::string("Data/") + c.name, c.bytes);
    // Pictures and window images, the image codes and the XY arrays: one report each.
    LastErrorText.clear();
    EXPECT_FALSE(LoadGraphic(1, 1, c.name, 0));
    EXPECT_EQ(LastErrorText.rfind(c.report + "\n" + c.name + "\n", 0), 0u) << LastErrorText;
    LastErrorText.clear();
    EXPECT_EQ(ImageOfGameFileBytes(Path(std::string("Data/") + c.name), c.bytes), -1);
    EXPECT_EQ(LastErrorText.rfind(c.report + "\n", 0), 0u) << LastErrorText;
    LastErrorText.clear();
    EXPECT_EQ(GetImageFilePixel(0, 0, c.name), "<<NotFound>>");
    EXPECT_EQ(LastErrorText.rfind(c.report + "\n", 0), 0u) << LastErrorText;
    EXPECT_EQ(ImageCache.index.count(c.name), 0u);
  }
  EXPECT_LT(PeakKiB() - before, 64 * 1024) << "a refused image was allocated";
}

}  // namespace

// Showing pictures from files: division limits, cut-outs, the loader and its path rule,
// the cache entries it makes, captures, images from XY arrays and shapes.
#include <fstream>

#include "foundation/format_text.h"
#include "gamedata/screen_sound.h"
#include "gamedata/string_variables.h"
#include "gamedata/xy_array.h"
#include "picture_source_fixture.h"
#include "support/hostile_media.h"
#include "support/image_bytes.h"

using picsrc::M;
using picsrc::ShowArgs;

namespace {


TEST_F(PictureSourceTest, DivisionLimits) {
  WriteImage("Data/sheet.png", 200, 200);
  struct Case {
    int32_t dX, dY;
    bool shown;
    int32_t keptX, keptY;
  };
  const Case cases[] = {
      {100, 100, false, 0, 0}, {99, 101, true, 99, 101}, {65536, 65536, false, 0, 0}, {0, 5, true, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dX) + " x " + std::to_string(c.dY));
    GamePictures.Clear(true);
    picsrc::Reports.clear();
    Game_Picture& p = Show(1, "sheet.png", ShowArgs(c.dX, c.dY));
    EXPECT_EQ(p.erased, !c.shown);
    if (c.shown) {
      EXPECT_EQ(p.divisionsX, c.keptX);
      EXPECT_EQ(p.divisionsY, c.keptY);
      // One cell handle for each division.
      EXPECT_EQ(p.cellHandles.size(), static_cast<size_t>(c.keptX * c.keptY));
      EXPECT_TRUE(picsrc::Reports.empty());  // 0 x 5 outside test play: no report
    } else {
      ASSERT_EQ(picsrc::Reports.size(), 1u);
      EXPECT_EQ(picsrc::Reports[0].detail, M(L"このピクチャは表示されません。分割数は1万個以内にしてください！"));
      EXPECT_TRUE(p.cellHandles.empty());
    }
  }
}

TEST_F(PictureSourceTest, SpriteLimitCountsTheNewCells) {
  WriteImage("Data/sheet.png", 30, 30);
  const int base = PictureTest::SolidImage(1, 1, 0, 0, 0);
  std::vector<int> filler;
  while (DxGetImageCount() < 32000 - 10) filler.push_back(DxCreateSubImage(0, 0, 1, 1, base));
  // Twelve new cells go past the limit and the picture is refused with one report; nine still fit.
  EXPECT_TRUE(Show(1, "sheet.png", ShowArgs(3, 4)).erased);
  EXPECT_EQ(Count(M(L"総スプライト数が32000を超えました！　これ以上は正常に表示されません。表示中のピクチャや、ピクチャの分割数を減らしてください")), 1u);
  EXPECT_FALSE(Show(2, "sheet.png", ShowArgs(3, 3)).erased);
  GamePictures.Clear(true);
  // Frees the fillers so later tests start from the same image count.
  for (int h : filler) DxCloseHandle(h);
  DxCloseHandle(base);
}

TEST_F(PictureSourceTest, CutOuts) {
  WriteImage("Data/face.png", 100, 100);
  WriteImage("Data/small.png", 30, 30);
  struct Case {
    const char* name;
    int32_t cutX, cutWidth, cutY, cutHeight, width, height;
  };
  // The cut width is the X span clipped to the image: 10-50 gives 40 on the 100-wide face and 20
  // on the 30-wide image. A reversed span or one starting past the edge gives empty cut and size
  // values on both axes, yet the picture still counts as shown.
  const Case cases[] = {
      {"<CUT/X10-50/Y0-20>face.png", 10, 40, 0, 20, 40, 20},
      {"<CUT/X10-50/Y0-20>small.png", 10, 20, 0, 20, 20, 20},
      {"<CUT/X50-10/Y0-20>face.png", 50, 0, 0, 0, 0, 0},    // reversed: nothing shows
      {"<CUT/X120-150/Y0-20>face.png", 120, 0, 0, 0, 0, 0},  // starts outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game_Picture& p = Show(1, c.name, ShowArgs(1, 1));
    EXPECT_FALSE(p.erased);
    EXPECT_EQ(p.hasCut, 1);
    EXPECT_EQ(p.cutX, c.cutX);
    EXPECT_EQ(p.cutWidth, c.cutWidth);
    EXPECT_EQ(p.cutY, c.cutY);
    EXPECT_EQ(p.cutHeight, c.cutHeight);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
  }
  // The cut tag is stripped from the stored name.
  EXPECT_EQ(GamePictures.Find(1)->sourceName, "face.png");
}

TEST_F(PictureSourceTest, LoaderFindsFilesByTheirNamesAndExpandedCodes) {
  WriteImage("Data/pic.png", 8, 8);
  WriteImage("pic.png", 8, 8);
  // Strings read back through \s[1] and \s[2] in the cases below.
  SetStringVariable(3000001, "pic.png");
  SetStringVariable(3000002, "../../x.png");
  struct Case {
    const char* name;
    bool loads;
    const char* report;
  };
  // Names are resolved under Data. One step up reaches the root copy of pic.png, but two steps up,
  // a drive path, or a \s code that expands to two steps up is refused with the same report. A
  // missing file's name is put into the not-found text.
  const Case cases[] = {
      {"pic.png", true, nullptr},
      {"\\s[1]", true, nullptr},
      {"../pic.png", true, nullptr},
      {"missing.png", false, "missing.png"},
      {"../../pic.png", false, "上位フォルダ(../)のファイルにはアクセスできません。"},
      {"C:\\pic.png", false, "上位フォルダ(../)のファイルにはアクセスできません。"},
      {"\\s[2]", false, "上位フォルダ(../)のファイルにはアクセスできません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GamePictures.Clear(true);
    picsrc::Reports.clear();
    Game_Picture& p = Show(1, c.name, ShowArgs(1, 1));
    EXPECT_EQ(p.erased, !c.loads) << (picsrc::Reports.empty() ? "" : picsrc::Reports[0].message + " / " + picsrc::Reports[0].detail);
    EXPECT_EQ(p.imageHandle > 0, c.loads);
    if (c.report == nullptr) {
      EXPECT_TRUE(picsrc::Reports.empty());
    } else {
      ASSERT_EQ(picsrc::Reports.size(), 1u);
      const auto& r = picsrc::Reports[0];
      const std::string want = std::string(c.report) == "missing.png"
                                   ? FormatMessageText(M(L"%s が見つかりません").c_str(), "missing.png")
                                   : M(L"上位フォルダ(../)のファイルにはアクセスできません。");
      // The report's text may land in either the message or the detail.
      EXPECT_TRUE(r.message == want || r.detail == want) << r.message << " / " << r.detail;
    }
  }
  // The uncached load keeps the path rule too.
  Game_Picture q;
  EXPECT_FALSE(q.LoadSourceUncached(1, 1, "\\s[2]"));
}

// A file refused by a bound is reported once, naming the bound that refused it: its declared
// size, a size named twice, a JPEG's scans, a TIFF's tiles, a movie's frames; one that is no
// image at all gets the report that no image could be made of it.
TEST_F(PictureSourceTest, AFileThatMakesNoImageIsReportedOnceForWhatHappened) {
  using testsupport::TiffEntry;
  std::vector<TiffEntry> bigTiles = testsupport::GreyTiffDirectory(16, 16);
  // Tags 322 and 323 are the TIFF tile width and tile length, each set to 5000 on a 16×16 image.
  bigTiles.push_back({322, 3, 1, 5000});
  bigTiles.push_back({323, 3, 1, 5000});
  struct Case {
    const char* name;
    testsupport::Bytes bytes;
    std::string report;  // the message's text up to its first value
    bool bound;          // the file's name is the detail
  };
  // A piece of each report's text that names no value.
  auto upToValue = [](const wchar_t* key) {
    const std::string text = M(key);
    return text.substr(0, text.find("%s"));
  };
  const std::string noImage = M(L"%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。");
  const testsupport::Bytes junk = testsupport::Of("not an image at all");
  const Case cases[] = {
      {"bomb.bmp", testsupport::BmpHeader(30000, 30000),
       upToValue(L"■画像が大きすぎるため読み込めません（%s x %s ピクセル、上限は一辺 %s ピクセル、全体 %s ピクセル）"), true},
      {"twice.tif",
       testsupport::TiffOf(true, {{{256, 3, 1, 40000}, {256, 3, 1, 1}, {257, 3, 1, 40000}, {257, 3, 1, 1}}}),
       M(L"■画像ファイルが大きさを二重に指定しているため読み込めません"), true},
      {"scans.jpg", testsupport::ProgressiveJpeg(2048, 2048, 4000),
       upToValue(L"■画像のスキャンが多すぎるため読み込めません（上限は %s スキャン、全スキャンで %s ピクセル）"), true},
      {"tiles.tif", testsupport::TiffOf(true, {bigTiles}, testsupport::Bytes(256, 0x80)),
       upToValue(L"■画像の帯またはタイルが大きすぎるため読み込めません（上限は1ピクセル %s ビット、タイルは画像か一辺 %s ピクセルまで）"),
       true},
      {"huge.avi", testsupport::MotionJpegAvi(12288, 12288, testsupport::JpegFrame(16, 16), 1),
       upToValue(L"■動画のフレームが大きすぎるため読み込めません（%s x %s ピクセル、上限は一辺 %s ピクセル、全体 %s ピクセル）") + "12288 x 12288",
       true},
      {"junk.png", junk, noImage.substr(noImage.find("%s") + 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(GameFolder + "Data/" + c.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    GamePictures.Clear(true);
    picsrc::Reports.clear();
    EXPECT_TRUE(Show(1, c.name, ShowArgs(1, 1)).erased);
    ASSERT_EQ(picsrc::Reports.size(), 1u);
    const auto& r = picsrc::Reports[0];
    // The expected text may sit in either the message or the detail. For a bound refusal, the
    // message must start with it and the detail must name the file.
    EXPECT_NE((r.message + "\n" + r.detail).find(c.report), std::string::npos) << r.message << " / " << r.detail;
    if (c.bound) {
      EXPECT_EQ(r.message.rfind(c.report, 0), 0u) << r.message;
      EXPECT_NE(r.detail.find(c.name), std::string::npos) << r.detail;
    }
  }
}

TEST_F(PictureSourceTest, CacheEntriesPerDivisions) {
  WriteImage("Data/strip.png", 40, 30);
  Show(1, "strip.png", ShowArgs(4, 1));
  Show(2, "strip.png", ShowArgs(2, 2));
  const Game_Picture& a = *GamePictures.Find(1);
  const Game_Picture& b = *GamePictures.Find(2);
  EXPECT_EQ(a.cellHandles.size(), 4u);
  EXPECT_EQ(b.cellHandles.size(), 4u);
  // 4×1 and 2×2 both make four cells but get different images, so entries are kept per name and
  // division pair. A second 4×1 show reuses the first image.
  EXPECT_NE(a.imageHandle, b.imageHandle);
  EXPECT_NE(FindPictureImage("strip.png", 4, 1), nullptr);
  EXPECT_NE(FindPictureImage("strip.png", 2, 2), nullptr);
  const int32_t first = a.imageHandle;
  EXPECT_EQ(Show(3, "strip.png", ShowArgs(4, 1)).imageHandle, first);

  // Too many divisions: one report, then one cell of the whole image from the entry.
  picsrc::Reports.clear();
  for (int id : {4, 5}) {
    // Fifty divisions across 40 pixels fall back to one 40×30 cell; across both shows the report
    // is made only once.
    Game_Picture& p = Show(id, "strip.png", ShowArgs(50, 1));
    EXPECT_EQ(p.divisionsX, 1);
    EXPECT_EQ(p.width, 40);
    EXPECT_EQ(p.height, 30);
  }
  EXPECT_EQ(Count(FormatMessageText(M(L"分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d").c_str(),
                                    50, 1, 40, 30)),
            1u);
}

TEST_F(PictureSourceTest, TwoScreenCapturesInOneFrameShareOneCapture) {
  Show(1, "<SCREENSHOT>", ShowArgs(1, 1));
  const int afterFirst = DxGetImageCount();
  Show(2, "<SCREENSHOT>", ShowArgs(1, 1));
  const Game_Picture& a = *GamePictures.Find(1);
  EXPECT_EQ(a.sourceKind, 2);
  EXPECT_GT(a.imageHandle, 0);
  EXPECT_EQ(GamePictures.Find(2)->imageHandle, a.imageHandle);
  // The second capture in the same frame reuses the first handle and makes no new image.
  EXPECT_EQ(DxGetImageCount(), afterFirst);
  EXPECT_EQ(a.width, 64);
}

TEST_F(PictureSourceTest, MissingFileOfADelayedShowReportsAndQueuesNothing) {
  // A missing file is reported at once, and nothing is queued for the delay.
  Game_Picture& p = Show(1, "nothing.png", ShowArgs(1, 1), 5);
  EXPECT_TRUE(p.delayedOps.empty());
  EXPECT_EQ(picsrc::Reports.size(), 1u);
  PictureShowRequest text;
  text.source = "any text";
  text.delay = 5;
  GamePictures.ShowText(2, 2, text);
  // Text needs no file, so its delayed show is queued as one op.
  EXPECT_EQ(GamePictures.Find(2)->delayedOps.size(), 1u);
}

// XY images: pixels from four arrays, defaults for missing channels, limits.
class PictureXYImageTest : public PictureSourceTest {
 protected:
  // Indexed [x][y]: w columns of h values each.
  static XYArray Filled(int w, int h, int32_t v) { return XYArray(w, std::vector<int32_t>(h, v)); }

  // The pixel of the picture's image at (x, y) as 0xAARRGGBB.
  static uint32_t Pixel(const Game_Picture& p, int x, int y) {
    // Draws the image onto a temporary screen of its own size and reads one pixel there. Restoring
    // target 0 and closing the screen leaves the image count as it was.
    const int target = DxMakeScreen(p.imageWidth, p.imageHeight, 1);
    DxSetRenderTarget(target);
    DxSetBlendMode(0, 255);
    DxDrawImage(0, 0, p.imageHandle, 1);
    const uint32_t c = DxGetPixel(x, y);
    DxSetRenderTarget(0);
    DxCloseHandle(target);
    return c;
  }
};

TEST_F(PictureXYImageTest, FourArraysMakeTheImage) {
  LiveXYArrays.byNumber[1] = Filled(10, 20, 255);
  LiveXYArrays.byNumber[2] = Filled(10, 20, 10);
  LiveXYArrays.byNumber[3] = Filled(10, 20, 20);
  LiveXYArrays.byNumber[4] = Filled(10, 20, 30);
  LiveXYArrays.byNumber[2][3][7] = 300;  // held to 255
  Game_Picture& p = Show(1, "<XY_IMAGE/A=1/R=2/G=3/B=4>", ShowArgs(1, 1));
  ASSERT_FALSE(p.erased);
  EXPECT_EQ(p.sourceKind, 3);
  EXPECT_EQ(p.imageWidth, 10);
  EXPECT_EQ(p.imageHeight, 20);
  // A 255, R 10, G 20, B 30 pack to 0xFF0A141E. At (3, 7) the R value 300 is held to 255.
  EXPECT_EQ(Pixel(p, 0, 0), 0xFF0A141Eu);
  EXPECT_EQ(Pixel(p, 3, 7), 0xFFFF141Eu);
  // The picture owns its image alone: the cache has no entry of it.
  EXPECT_TRUE(IsOwnedImage(p.imageHandle));
  EXPECT_EQ(FindPictureImage("<XY_IMAGE/A=1/R=2/G=3/B=4>", 1, 1), nullptr);
  // Shown again, the old image goes; erased, nothing is left.
  const int before = DxGetImageCount();
  Show(1, "<XY_IMAGE/A=1/R=2/G=3/B=4>", ShowArgs(1, 1));
  // Showing it again frees the old owned image, so the count does not grow.
  EXPECT_EQ(DxGetImageCount(), before);
  GamePictures.Find(1)->Erase(0, 0, kColourWordKeep);
  GamePictures.Update();
  EXPECT_EQ(OwnedImageCount(), 0);
}

TEST_F(PictureXYImageTest, DefaultsSizesAndMissingArrays) {
  LiveXYArrays.byNumber[5] = Filled(20, 20, 77);
  LiveXYArrays.byName["mask"] = Filled(4, 4, 128);
  struct Case {
    const char* name;
    bool loads;
    int32_t w, h;
    const char* listed;  // the missing arrays' detail, or empty
  };
  // An empty A reads as opaque and missing channels as 0: R 77 gives 0xFF4D0000 at (7, 7). XSIZE
  // and YSIZE set the size; without them it comes from the arrays. A missing array is listed in
  // the detail while the image still loads. A size of 0 or 100000 refuses the image with a
  // read-error report.
  const Case cases[] = {
      {"<XY_IMAGE/A=/R=5/XSIZE=8/YSIZE=8>", true, 8, 8, ""},
      {"<XY_IMAGE/A=5/R=99>", true, 20, 20, "R = XY[99]   "},
      {"<XYN_IMAGE/A=mask/R=red/G=mask/B=mask>", true, 4, 4, "R = XY[\"red\"]   "},
      {"<XYN_IMAGE/A=mask>", true, 4, 4, ""},  // the closing ">" is no part of the name
      {"<XY_IMAGE/A=/XSIZE=0/YSIZE=0>", false, 0, 0, ""},
      {"<XY_IMAGE/A=5/XSIZE=100000/YSIZE=100000>", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GamePictures.Clear(true);
    picsrc::Reports.clear();
    Game_Picture& p = Show(1, c.name, ShowArgs(1, 1));
    EXPECT_EQ(p.erased, !c.loads);
    EXPECT_EQ(p.xyWidth, c.w);
    EXPECT_EQ(p.xyHeight, c.h);
    const std::string missing =
        M(L"[ピクチャ表示] <XY_IMAGE/..> または <XYN_IMAGE/..> で指定された次のXY配列が見つかりませんでした。");
    if (*c.listed != '\0') {
      ASSERT_EQ(Count(missing), 1u);
      EXPECT_EQ(picsrc::Reports[0].detail, c.listed);
    } else {
      EXPECT_EQ(Count(missing), 0u);
    }
    if (!c.loads) {
      EXPECT_EQ(Count(M(L"【ピクチャ表示】ファイル読み込みエラー")), 1u);
    }
  }
  Game_Picture& p = Show(1, "<XY_IMAGE/A=/R=5/XSIZE=8/YSIZE=8>", ShowArgs(1, 1));
  EXPECT_EQ(Pixel(p, 7, 7), 0xFF4D0000u);
}

TEST_F(PictureSourceTest, Shapes) {
  struct Case {
    const char* name;
    bool shown;
    int32_t kind, filled, lineWidth, param;
  };
  // FRAME in capitals clears filled for the square and the circle but not for the line; lower case
  // is ignored. LINE-0 keeps width 1. TRI-up still shows, with param -1 and one report. Each
  // gradient needs exactly three digits per value: 999 and 000 give 999000, while 99 or 0000 are
  // refused like an unknown shape.
  const Case cases[] = {
      {"<SQUARE>", true, 0, 1, 1, -1},        {"<SQUARE>FRAME", true, 0, 0, 1, -1},
      {"<SQUARE>frame", true, 0, 1, 1, -1},   {"<LINE-4>", true, 1, 1, 4, -1},
      {"<LINE-0>", true, 1, 1, 1, -1},        {"<LINE>FRAME", true, 1, 1, 1, -1},
      {"<CIRCLE>FRAME", true, 2, 0, 1, -1},   {"<TRI-UP>", true, 3, 1, 1, 4},
      {"<TRI-up>", true, 3, 1, 1, -1},        {"<GRADX-999-000>", true, 4, 1, 1, 999000},
      {"<GRADY-000-999>", true, 5, 1, 1, 999}, {"<GRADX-99-000>", false, -1, 1, 1, -1},
      {"<GRADX-999-0000>", false, -1, 1, 1, -1}, {"<BOX>", false, -1, 1, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GamePictures.Clear(true);
    picsrc::Reports.clear();
    Game_Picture& p = Show(1, c.name, ShowArgs(120, 80), 0, false, true);
    EXPECT_EQ(p.erased, !c.shown);
    if (!c.shown) {
      EXPECT_EQ(Count(M(L"[ピクチャ表示]対応する図形モードがありません　＞　") + c.name), 1u);
      continue;
    }
    EXPECT_EQ(p.shapeKind, c.kind);
    EXPECT_EQ(p.shapeFilled, c.filled);
    EXPECT_EQ(p.lineWidth, c.lineWidth);
    EXPECT_EQ(p.shapeParam, c.param);
    // The divisions keep the ShowArgs values.
    EXPECT_EQ(p.divisionsX, 120);
    EXPECT_EQ(p.divisionsY, 80);
    EXPECT_EQ(picsrc::Reports.size(), std::string(c.name) == "<TRI-up>" ? 1u : 0u);
  }
}

TEST_F(PictureSourceTest, SizedImageIsCutInNineCells) {
  WriteImage("Data/window.png", 48, 48);
  Game_Picture& p = Show(1, "window.png", ShowArgs(200, 100), 0, false, true);
  EXPECT_TRUE(p.isSized);
  // A 48×48 image in nine cells makes each cell 16 pixels wide. The divisions keep the requested
  // 200 by 100, and the cache entry is made under 3 by 3.
  EXPECT_EQ(p.cellHandles.size(), 9u);
  EXPECT_EQ(p.width, 16);
  EXPECT_EQ(p.divisionsX, 200);
  EXPECT_EQ(p.divisionsY, 100);
  EXPECT_NE(FindPictureImage("window.png", 3, 3), nullptr);
}

}  // namespace

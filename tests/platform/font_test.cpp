#include "kit_fixture.h"

#include <fstream>
#include <iterator>

#include "platform/read_log.h"

namespace {

TEST_F(KitTest, JapaneseTextDrawsPixels) {
  DxSetDefaultFontFace("ＭＳ ゴシック");
  DxSetDefaultFontSize(16);
  DxSetDefaultFontType(2);
  FillScreen(0, 0, 0);
  ASSERT_EQ(DxDrawText(2, 2, "日本語あア", DxPackColor(255, 255, 255)), 0);
  int lit = 0;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_EQ(DxReadDrawScreen(&px, &w, &h), 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 64; ++x) lit += (px[y * w + x] & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 40);
}

TEST_F(KitTest, MeasureGrowsWithTheText) {
  DxSetDefaultFontSize(16);
  int one = DxMeasureText("あ");
  int three = DxMeasureText("あいう");
  EXPECT_GT(one, 0);
  EXPECT_GT(three, one);
  EXPECT_EQ(DxMeasureText(""), 0);
  DxSetDefaultFontSize(32);
  EXPECT_GT(DxMeasureText("あ"), one);
}

TEST_F(KitTest, FaceNamesFallBackToInstalledJapaneseFamilies) {
  EXPECT_EQ(DxResolveFontFamily("ＭＳ ゴシック"), "IPAGothic");
  EXPECT_EQ(DxResolveFontFamily("ＭＳ 明朝"), "IPAMincho");
  for (const char* face : {"MS UI Gothic", "Meiryo", "メイリオ", "No Such Face 123", ""}) {
    EXPECT_NE(DxResolveFontFamily(face).find("IPA"), std::string::npos) << face;
  }
}

TEST_F(KitTest, FontHandleDrawsWithEdge) {
  int font = DxCreateFont("Meiryo", 20, 6, 3, 2);
  ASSERT_GT(font, 0);
  EXPECT_GT(DxMeasureTextWithFont("テスト", font), DxMeasureTextWithFont("テ", font));
  FillScreen(0, 0, 255);
  ASSERT_EQ(DxDrawTextWithFont(4, 4, "口", DxPackColor(255, 255, 255), font, DxPackColor(255, 0, 0)), 0);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  DxReadDrawScreen(&px, &w, &h);
  bool white = false, red = false;
  for (uint32_t p : px) {
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    white |= r > 240 && g > 240 && b > 240;
    red |= r > 200 && g < 40 && b < 40;
  }
  EXPECT_TRUE(white);
  EXPECT_TRUE(red);
  EXPECT_EQ(DxCloseHandle(font), 0);
  EXPECT_EQ(DxMeasureTextWithFont("x", font), -1);
}

// Every size, weight and edge of one face reads its file once.
TEST_F(KitTest, GlyphSetsOfOneFaceReadItsFileOnce) {
  DxRemoveAddedFonts();  // no glyph set stays open from earlier tests
  StartReadCount();
  const int fonts[] = {DxCreateFont("ＭＳ 明朝", 23, 6, 2, 0), DxCreateFont("ＭＳ 明朝", 29, 8, 2, 0),
                       DxCreateFont("ＭＳ 明朝", 23, 6, 3, 2), DxCreateFont("ＭＳ 明朝", 17, 6, 0, 0)};
  for (int font : fonts) {
    ASSERT_GT(font, 0);
    ASSERT_EQ(DxDrawTextWithFont(2, 2, "字あ", DxPackColor(255, 255, 255), font, DxPackColor(255, 0, 0)), 0);
  }
  StopReadCount();
  int faceFiles = 0;
  for (const auto& [path, count] : ReadCounts()) {
    EXPECT_EQ(count, 1) << path;
    ++faceFiles;
  }
  EXPECT_EQ(faceFiles, 1);
  for (int font : fonts) EXPECT_EQ(DxCloseHandle(font), 0);
}

// An installed face reads its file in pieces as it asks for them, a face registered by file
// reads it whole, a face brought in memory reads the bytes it was given: the same font draws
// and measures alike all three ways, at sizes and with glyphs that reach across the file.
TEST_F(KitTest, AFaceDrawsAlikeFromItsFileItsBytesAndRegistered) {
  const std::string path = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  std::ifstream in(path, std::ios::binary);
  if (!in) GTEST_SKIP() << "no " << path;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 1000000u);
  const char* texts[] = {"Ag", "字あ", "鬱龍", "①ｱ"};  // glyphs from all over the glyph table
  struct Drawn {
    int width;
    std::vector<uint32_t> pixels;
  };
  auto drawAll = [&](const char* face) {
    std::vector<Drawn> out;
    for (int size : {12, 31}) {
      const int font = DxCreateFont(face, size, 6, 3, 1);
      EXPECT_GT(font, 0) << face;
      for (const char* text : texts) {
        FillScreen(0, 0, 255);
        EXPECT_EQ(DxDrawTextWithFont(2, 2, text, DxPackColor(255, 255, 255), font, DxPackColor(255, 0, 0)), 0);
        Drawn d{DxMeasureTextWithFont(text, font), {}};
        int w = 0, h = 0;
        EXPECT_EQ(DxReadDrawScreen(&d.pixels, &w, &h), 0);
        out.push_back(std::move(d));
      }
      EXPECT_EQ(DxCloseHandle(font), 0);
    }
    return out;
  };
  DxRemoveAddedFonts();
  const std::vector<Drawn> fromFile = drawAll("IPAGothic");
  ASSERT_EQ(DxAddFontFromMemory(bytes, {"Gothic In Memory"}), 0);
  const std::vector<Drawn> fromBytes = drawAll("Gothic In Memory");
  DxRemoveAddedFonts();
  ASSERT_EQ(DxAddFontFile(path), 0);
  const std::vector<Drawn> registered = drawAll("IPAGothic");
  DxRemoveAddedFonts();
  ASSERT_EQ(fromFile.size(), fromBytes.size());
  ASSERT_EQ(fromFile.size(), registered.size());
  for (size_t i = 0; i < fromFile.size(); ++i) {
    EXPECT_GT(fromFile[i].width, 0) << i;
    EXPECT_EQ(fromFile[i].width, fromBytes[i].width) << i;
    EXPECT_EQ(fromFile[i].width, registered[i].width) << i;
    EXPECT_TRUE(fromFile[i].pixels == fromBytes[i].pixels) << i;
    EXPECT_TRUE(fromFile[i].pixels == registered[i].pixels) << i;
  }
}

// Sizes, weights and edges of one face share the open face: each draws exactly as it does
// with the face to itself, whichever set used the face last.
TEST_F(KitTest, GlyphSetsOfOneFaceDrawAsIfEachHadItsOwn) {
  struct FontCase {
    int size, thickness, edge;
  };
  const FontCase cases[] = {{23, 6, 0}, {29, 8, 2}, {17, 6, 3}, {23, 7, 1}};
  auto make = [](const FontCase& c) { return DxCreateFont("ＭＳ ゴシック", c.size, c.thickness, c.edge ? 3 : 2, c.edge); };
  auto draw = [](int font) {
    FillScreen(0, 0, 255);
    EXPECT_EQ(DxDrawTextWithFont(4, 4, "字あg", DxPackColor(255, 255, 255), font, DxPackColor(255, 0, 0)), 0);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_EQ(DxReadDrawScreen(&px, &w, &h), 0);
    return std::make_pair(DxMeasureTextWithFont("字あg", font), px);
  };
  std::vector<std::pair<int, std::vector<uint32_t>>> alone;
  for (const FontCase& c : cases) {
    DxRemoveAddedFonts();  // a fresh atlas and no face open
    const int font = make(c);
    ASSERT_GT(font, 0);
    alone.push_back(draw(font));
    EXPECT_EQ(DxCloseHandle(font), 0);
  }
  DxRemoveAddedFonts();
  std::vector<int> fonts;
  for (const FontCase& c : cases) fonts.push_back(make(c));
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < fonts.size(); ++i) {
      const auto together = draw(fonts[i]);
      EXPECT_EQ(together.first, alone[i].first) << i;
      EXPECT_TRUE(together.second == alone[i].second) << "font " << i << " round " << round;
    }
  }
  for (int font : fonts) EXPECT_EQ(DxCloseHandle(font), 0);
}

// Glyph pages start small: a glyph larger than the page in use gets a page it fits, and the
// glyphs before and after it still draw.
TEST_F(KitTest, AGlyphLargerThanTheFirstPageGetsAPageItFits) {
  DxRemoveAddedFonts();  // the atlas starts again
  const int small = DxCreateFont("ＭＳ ゴシック", 12, 6, 2, 0);
  const int large = DxCreateFont("ＭＳ ゴシック", 300, 6, 2, 0);
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  auto lit = [] {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_EQ(DxReadDrawScreen(&px, &w, &h), 0);
    int n = 0;
    for (uint32_t p : px) n += (p & 0xFFFFFF) != 0;
    return n;
  };
  for (int font : {small, large, small}) {
    FillScreen(0, 0, 0);
    ASSERT_EQ(DxDrawTextWithFont(0, 0, "■", DxPackColor(255, 255, 255), font, DxPackColor(0, 0, 0)), 0);
    EXPECT_GT(lit(), 40) << font;  // drawn: the glyph found its place
  }
  for (int font : {small, large}) EXPECT_EQ(DxCloseHandle(font), 0);
}

}  // namespace

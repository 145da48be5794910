// Glyphs out of the atlas: colours, outlines, scaling, rotation, opacity, batching against
// other draws, handles and the face rules, read back as pixels.
#include <cmath>

#include "kit_fixture.h"

namespace {

// The box starts inverted so that the first matching pixel replaces every bound; a count of 0
// means nothing matched and the bounds stay meaningless.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
};

// Pixels of the screen that match a predicate, and their bounding box.
template <class Pred>
Box Find(Pred pred) {
  // Pixels come back row by row as 0xRRGGBB words, w to a row.
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  EXPECT_EQ(DxReadDrawScreen(&px, &w, &h), 0);
  Box b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The index is widened before the multiply so large screens cannot overflow an int.
      uint32_t p = px[size_t(y) * w + x];
      if (!pred(int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255))) continue;
      ++b.count;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  return b;
}

// Thresholds leave room for blending, so anti-aliased edge pixels fall outside White and Red but
// still count as Lit.
bool White(int r, int g, int b) { return r > 230 && g > 230 && b > 230; }
bool Red(int r, int g, int b) { return r > 200 && g < 50 && b < 50; }
bool Lit(int r, int g, int b) { return r + g + b > 60; }

TEST_F(KitTest, GlyphBodyInTextColourAndOutlineAroundIt) {
  // The face is drawn with an edge of 2, so a red outline should appear around the white body.
  int font = DxCreateFont("IPAGothic", 24, 5, 35, 2);
  ASSERT_GT(font, 0);
  FillScreen(0, 0, 255);
  ASSERT_EQ(DxDrawTextWithFont(10, 10, "口", DxPackColor(255, 255, 255), font, DxPackColor(255, 0, 0)), 0);
  Box body = Find(White), edge = Find(Red);
  ASSERT_GT(body.count, 20);
  ASSERT_GT(edge.count, 20);
  // The outline encloses the body on every side.
  EXPECT_LT(edge.x0, body.x0);
  EXPECT_LT(edge.y0, body.y0);
  EXPECT_GT(edge.x1, body.x1);
  EXPECT_GT(edge.y1, body.y1);
  // Inside the square's stroke the colour is the text colour.
  EXPECT_GE(body.x0, 10);
  DxCloseHandle(font);
}

TEST_F(KitTest, GlyphColourTintAndOpacity) {
  int font = DxCreateFont("IPAGothic", 24, 5, 34, 0);
  ASSERT_GT(font, 0);
  struct Case {
    int mode, param, tint;
    uint32_t colour;
    int wantR, wantG, wantB;
  } cases[] = {
      {DX_BLEND_ALPHA, 255, 255, DxPackColor(0, 255, 0), 0, 255, 0},
      {DX_BLEND_ALPHA, 128, 255, DxPackColor(255, 255, 255), 128, 128, 128},
      {DX_BLEND_ALPHA, 255, 128, DxPackColor(255, 255, 255), 128, 128, 128},
      {DX_BLEND_INVERSE, 255, 255, DxPackColor(255, 0, 255), 0, 255, 0},
      {DX_BLEND_ADD, 255, 255, DxPackColor(0, 0, 200), 0, 0, 200},
  };
  // Each case starts on black, so what is drawn shows its colour alone: for example, white at
  // opacity 128 or tint 128 gives about 128, inverse turns (255, 0, 255) into (0, 255, 0), and
  // adding (0, 0, 200) to black leaves (0, 0, 200).
  for (const Case& c : cases) {
    FillScreen(0, 0, 0);
    DxSetBlendMode(c.mode, c.param);
    DxSetDrawTint(c.tint, c.tint, c.tint);
    ASSERT_EQ(DxDrawTextWithFont(4, 4, "■", c.colour, font), 0);
    // Tint and blend go back to their defaults before reading, so the next case and the next test
    // start plain.
    DxResetDrawTint();
    DxSetBlendMode(DX_BLEND_NONE, 255);
    // The centre of the filled square.
    Box lit = Find(Lit);
    ASSERT_GT(lit.count, 50) << c.mode;
    // The centre of the lit box lies inside the filled square, away from the softened edges.
    Rgba p = PixelAt((lit.x0 + lit.x1) / 2, (lit.y0 + lit.y1) / 2);
    EXPECT_NEAR(p.r, c.wantR, 3) << c.mode << " " << c.param;
    EXPECT_NEAR(p.g, c.wantG, 3) << c.mode << " " << c.param;
    EXPECT_NEAR(p.b, c.wantB, 3) << c.mode << " " << c.param;
  }
  DxCloseHandle(font);
}

TEST_F(KitTest, ScaledTextGrowsAndRotatedTextTurnsAboutItsTopLeft) {
  int font = DxCreateFont("IPAGothic", 12, 5, 34, 0);
  ASSERT_GT(font, 0);
  FillScreen(0, 0, 0);
  ASSERT_EQ(DxDrawTextScaled(2, 2, "一", DxPackColor(255, 255, 255), font, 0, 1, 1), 0);
  Box plain = Find(Lit);
  FillScreen(0, 0, 0);
  ASSERT_EQ(DxDrawTextScaled(2, 2, "一", DxPackColor(255, 255, 255), font, 0, 3, 1), 0);
  Box wide = Find(Lit);
  ASSERT_GT(plain.count, 0);
  // The horizontal scale is 3 and the vertical 1, so the width triples within 3 pixels and the
  // height stays within 1.
  EXPECT_NEAR((wide.x1 - wide.x0 + 1), 3 * (plain.x1 - plain.x0 + 1), 3);
  EXPECT_NEAR(wide.y1 - wide.y0, plain.y1 - plain.y0, 1);
  // "一一一" turned a quarter clockwise about (40, 4): the horizontal stroke runs downward,
  // left of x = 40.
  FillScreen(0, 0, 0);
  ASSERT_EQ(DxDrawTextRotated(40, 4, "一一一", DxPackColor(255, 255, 255), font, 0, 1, 1, M_PI / 2), 0);
  Box turned = Find(Lit);
  ASSERT_GT(turned.count, 10);
  EXPECT_LE(turned.x1, 40);
  // Three strokes end to end reach more than 25 pixels downward and stay under 6 wide.
  EXPECT_GT(turned.y1 - turned.y0, 25);
  EXPECT_LT(turned.x1 - turned.x0, 6);
  // A NaN angle is refused rather than drawn.
  EXPECT_EQ(DxDrawTextRotated(40, 4, "x", 0, font, 0, 1, 1, NAN), -1);
  DxCloseHandle(font);
}

TEST_F(KitTest, PendingGlyphsLandBeforeLaterDrawsAndReads) {
  int font = DxCreateFont("IPAGothic", 24, 5, 34, 0);
  ASSERT_GT(font, 0);
  FillScreen(0, 0, 0);
  DxSetBlendMode(DX_BLEND_ALPHA, 255);
  DxDrawTextWithFont(4, 4, "■", DxPackColor(255, 255, 255), font);
  // A rectangle drawn after the text covers it.
  DxDrawRect(0, 0, 64, 64, DxPackColor(0, 0, 255), 1);
  // No white remains, so the queued glyphs were drawn before the rectangle and not on top of it.
  EXPECT_EQ(Find(White).count, 0);
  // Text then a target change: the text lands on the screen it was drawn on.
  FillScreen(0, 0, 0);
  int target = DxMakeScreen(64, 64, 1);
  DxSetBlendMode(DX_BLEND_ALPHA, 255);
  DxDrawTextWithFont(4, 4, "■", DxPackColor(255, 255, 255), font);
  // Switching the target away and back has to put the queued text onto screen 0 first, where it is
  // then read.
  DxSetRenderTarget(target);
  DxSetRenderTarget(0);
  EXPECT_GT(Find(White).count, 50);
  DxDeleteImage(target);
  DxCloseHandle(font);
}

TEST_F(KitTest, FontHandlesFacesAndCharacterLengths) {
  EXPECT_EQ(DxCreateFont("No Such Face 123", 16, 5, 34, 0), -1);
  int font = DxCreateFont("Meiryo", 16, 5, 34, 0);
  ASSERT_GT(font, 0);
  EXPECT_EQ(DxIsFontValid(font), 1);
  EXPECT_EQ(DxFontUsesTextureCache(font), 1);
  EXPECT_EQ(DxGetFontSize(font), 16);
  EXPECT_EQ(DxMeasureTextWithFont("ああ", font), 2 * DxMeasureTextWithFont("あ", font));
  // Starting the fonts again invalidates every handle and leaves none counted.
  DxInitFonts();
  EXPECT_EQ(DxIsFontValid(font), 0);
  EXPECT_EQ(DxMeasureTextWithFont("あ", font), -1);
  EXPECT_EQ(DxFontCount(), 0);

  struct Face {
    const char* name;
    int installed;
  } faces[] = {{"IPAGothic", 1}, {"MS Gothic", 1}, {"Yu Gothic UI", 1}, {"Tahoma", 1},
               {"Times New Roman", 1}, {"DejaVu Sans", 1}, {"No Such Face 123", 0}, {"", 0},
               {"IPAGoth", 0}};
  // Names match whole, so a prefix such as "IPAGoth" is not installed, and neither is the empty
  // name.
  for (const Face& f : faces) EXPECT_EQ(DxIsFontInstalled(f.name, -1), f.installed) << f.name;
  EXPECT_EQ(DxResolveFontFamily("Tahoma"), "DejaVu Sans");
  EXPECT_EQ(DxResolveFontFamily("Times New Roman"), "DejaVu Serif");
  // The Korean and Chinese stand-ins, or IPAGothic where they are not installed.
  for (const char* face : {"Malgun Gothic", "SimHei", "微軟正黑體"}) {
    EXPECT_EQ(DxIsFontInstalled(face, -1), 1) << face;
    const std::string family = DxResolveFontFamily(face);
    EXPECT_TRUE(family == "NanumGothic" || family == "WenQuanYi Zen Hei" || family == "IPAGothic") << family;
  }

  struct Len {
    const char* text;
    size_t left;
    int codePage, want;
  } lens[] = {{"a", 1, 65001, 1},        {"\xe3\x81\x82", 3, 65001, 3}, {"\xe3\x81\x82", 2, 65001, 2},
              {"\xf0\x9f\x98\x80", 4, 65001, 4}, {"\xc3\xa9", 1, 65001, 1}, {"\x82\xa0", 2, 932, 2},
              {"\x82", 1, 932, 1},        {"", 0, 65001, 0},             {"\x80", 1, 65001, 1}};
  // The byte count stops at the bytes left: a three-byte character with 2 left gives 2, a lone
  // two-byte lead gives 1, a stray continuation byte counts as 1, and under code page 932 a lead
  // byte followed by its second byte gives 2.
  for (const Len& l : lens) EXPECT_EQ(DxCharByteLength(l.text, l.left, l.codePage), l.want) << l.text;
}

}  // namespace

/*
 * Exercises the kit's image handles on the headless 64x64 screen: sub-images cut from a parent,
 * render targets and screen captures, handle counting and closing, decoding from memory, PNG
 * saving and rotated drawing. Soft images are CPU-side pixel buffers filled pixel by pixel, turned
 * into drawable images with DxCreateImageFromSoftImage and then deleted, and the image goes on
 * drawing without them. Each test draws and reads back through PixelAt, relying on KitTest::SetUp
 * to reset the target, blend, tint and sampling and to clear the screen first.
 */
#include <cstdio>
#include <fstream>
#include <iterator>

#include "kit_fixture.h"

namespace {

// Four 4x4 cells side by side: red, green, blue, white.
int CellStrip() {
  // Cell c covers x from 4c to 4c+3, so blue, cell 2, spans x 8..11.
  const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  int soft = DxCreateSoftImage(16, 4);
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) DxSetSoftImagePixel(soft, c * 4 + x, y, colours[c][0], colours[c][1], colours[c][2], 255);
  int img = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  return img;
}

TEST_F(KitTest, SubImageDrawsOnlyItsCell) {
  int strip = CellStrip();
  ASSERT_GT(strip, 0);
  int blue = DxCreateSubImage(8, 0, 4, 4, strip);
  ASSERT_GT(blue, 0);
  int w = 0, h = 0;
  ASSERT_EQ(DxGetImageSize(blue, &w, &h), 0);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  DxSetSampling(1);  // even with linear sampling, stretched
  // The 4x4 cell becomes 32x32; with linear sampling, bleeding from the green or white neighbours
  // in the strip would fail the channel checks sampled every third pixel.
  DxDrawImageStretched(0, 0, 32, 32, blue, 1);
  for (int y = 0; y < 32; y += 3) {
    for (int x = 0; x < 32; x += 3) {
      Rgba p = PixelAt(x, y);
      ASSERT_NEAR(p.b, 255, 2) << x << "," << y;
      ASSERT_NEAR(p.r, 0, 2) << x << "," << y;
      ASSERT_NEAR(p.g, 0, 2) << x << "," << y;
    }
  }
  // (33,33) lies outside the 32x32 destination, so it keeps the cleared screen.
  EXPECT_EQ(PixelAt(33, 33).b, 0);
  // A part reaching outside the sub-image is clipped to the cell.
  FillScreen(0, 0, 0);
  // Source x 2 with width 8 would run to x 10 of a 4-wide cell; only columns 2..3 are drawn,
  // landing on screen x 10..11, so x 12 stays black.
  DxDrawImagePart(10, 10, 2, 0, 8, 4, blue, 1);
  EXPECT_EQ(PixelAt(11, 11).b, 255);
  EXPECT_EQ(PixelAt(12, 11).b, 0);
  // Sub-images keep working after the parent handle is closed.
  DxCloseHandle(strip);
  FillScreen(0, 0, 0);
  EXPECT_EQ(DxDrawImage(0, 0, blue, 1), 0);
  EXPECT_EQ(PixelAt(1, 1).b, 255);
  DxCloseHandle(blue);
  // strip was closed above, so a sub-image can no longer be cut from it.
  EXPECT_EQ(DxCreateSubImage(0, 0, 4, 4, strip), -1);  // closed parent
}

TEST_F(KitTest, SubImageOutsideItsParentIsRefused) {
  int strip = CellStrip();
  // 14 + 4 = 18 passes the strip's width of 16; the next two refuse a negative x and a zero width.
  EXPECT_EQ(DxCreateSubImage(14, 0, 4, 4, strip), -1);
  EXPECT_EQ(DxCreateSubImage(-1, 0, 4, 4, strip), -1);
  EXPECT_EQ(DxCreateSubImage(0, 0, 0, 4, strip), -1);
  DxCloseHandle(strip);
}

TEST_F(KitTest, RenderTargetReadsBackWhatWasDrawn) {
  // A third argument of 1 makes the target clear to transparent; the next test shows 0 clears to
  // opaque black.
  int target = DxMakeScreen(16, 16, 1);
  ASSERT_GT(target, 0);
  ASSERT_EQ(DxSetRenderTarget(target), 0);
  EXPECT_EQ(DxGetRenderTarget(), target);
  DxClearDrawScreen();
  // PixelAt reads whatever target is selected, here the 16x16 target rather than the screen.
  EXPECT_EQ(PixelAt(1, 1).a, 0);  // a cleared target is transparent
  DxDrawRect(0, 0, 8, 8, DxPackColor(10, 200, 30), 1);
  Rgba p = PixelAt(3, 3);
  EXPECT_NEAR_RGB(p, 10, 200, 30);
  EXPECT_EQ(p.a, 255);
  DxSetRenderTarget(0);
  // Drawing the target: its transparent part leaves the screen alone.
  FillScreen(50, 50, 50);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawImage(20, 20, target, 1);
  p = PixelAt(22, 22);
  EXPECT_NEAR_RGB(p, 10, 200, 30);
  // (32,32) lies inside the target drawn at 20..35 but outside its 8x8 rectangle at 20..27.
  p = PixelAt(32, 32);
  EXPECT_NEAR_RGB(p, 50, 50, 50);
  // Capturing a part of the screen gives an image of that part.
  int cap = DxCaptureScreen(20, 20, 28, 28);
  ASSERT_GT(cap, 0);
  FillScreen(0, 0, 0);
  DxDrawImage(0, 0, cap, 1);
  // The capture's corner at (20,20) lands at (0,0), so (4,4) shows screen (24,24), inside the
  // rectangle.
  p = PixelAt(4, 4);
  EXPECT_NEAR_RGB(p, 10, 200, 30);
  DxCloseHandle(cap);
  DxCloseHandle(target);
  EXPECT_EQ(DxSetRenderTarget(target), -1);
}

TEST_F(KitTest, TargetWithoutAlphaClearsToOpaqueBlack) {
  int target = DxMakeScreen(8, 8, 0);
  ASSERT_EQ(DxSetRenderTarget(target), 0);
  DxDrawRect(0, 0, 8, 8, DxPackColor(9, 9, 9), 1);
  // Clearing overwrites the rectangle drawn just before it.
  DxClearDrawScreen();
  Rgba p = PixelAt(2, 2);
  EXPECT_EQ(p.a, 255);
  EXPECT_NEAR_RGB(p, 0, 0, 0);
  DxSetRenderTarget(0);
  DxCloseHandle(target);
}

TEST_F(KitTest, ClosingTheSelectedTargetFallsBackToTheScreen) {
  int target = DxMakeScreen(8, 8, 1);
  DxSetRenderTarget(target);
  DxCloseHandle(target);
  // Closing the selected target reselects the screen, so the draw below succeeds and lands there.
  EXPECT_EQ(DxGetRenderTarget(), 0);
  EXPECT_EQ(DxDrawRect(0, 0, 4, 4, DxPackColor(255, 0, 0), 1), 0);
  EXPECT_EQ(PixelAt(1, 1).r, 255);
}

TEST_F(KitTest, ImageHandlesCountAndCloseOnce) {
  int before = DxGetImageCount();
  int img = SolidImage(2, 2, 1, 2, 3, 255);
  EXPECT_EQ(DxGetImageCount(), before + 1);
  EXPECT_EQ(DxCloseHandle(img), 0);
  EXPECT_EQ(DxCloseHandle(img), -1);
  // Handle 0 answers 0 and leaves the count unchanged, as the next check shows.
  EXPECT_EQ(DxCloseHandle(0), 0);
  EXPECT_EQ(DxGetImageCount(), before);
  EXPECT_EQ(DxGetImageSize(img, nullptr, nullptr), -1);
  EXPECT_EQ(DxDrawImage(0, 0, img, 1), -1);
}

TEST_F(KitTest, UndecodableBytesAreNoImage) {
  const char junk[] = "not an image at all";
  EXPECT_EQ(DxLoadImage(junk, sizeof junk), -1);
  EXPECT_EQ(DxLoadImage(nullptr, 0), -1);
  EXPECT_EQ(DxLoadSoftImage(junk, sizeof junk), -1);
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The default-constructed iterator marks the end; a missing file gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(KitTest, SoftImageSurvivesPngRoundTrip) {
  int soft = DxCreateSoftImage(3, 2);
  ASSERT_GT(soft, 0);
  // Straight-alpha values with half, zero and small alpha; the exact comparisons below need colour
  // kept even where alpha is 0.
  const int px[6][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0},
                        {12, 34, 56, 78}, {255, 255, 255, 255}, {1, 2, 3, 4}};
  // i % 3 is x and i / 3 is y, so i = 4 sets (1,1).
  for (int i = 0; i < 6; ++i) DxSetSoftImagePixel(soft, i % 3, i / 3, px[i][0], px[i][1], px[i][2], px[i][3]);
  std::string path = ::testing::TempDir() + "soft_roundtrip.png";
  ASSERT_EQ(DxSaveSoftImagePng(path, soft), 0);
  auto bytes = ReadAll(path);
  int back = DxLoadSoftImage(bytes.data(), bytes.size());
  ASSERT_GT(back, 0);
  int w = 0, h = 0;
  DxGetSoftImageSize(back, &w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  for (int i = 0; i < 6; ++i) {
    int r, g, b, a;
    DxGetSoftImagePixel(back, i % 3, i / 3, &r, &g, &b, &a);
    EXPECT_EQ(r, px[i][0]) << i;
    EXPECT_EQ(g, px[i][1]) << i;
    EXPECT_EQ(b, px[i][2]) << i;
    EXPECT_EQ(a, px[i][3]) << i;
  }
  // Reads and writes outside the image are harmless.
  int r = 9, g = 9, b = 9, a = 9;
  // x 3 is one past the width of 3; all four outputs are set to 0, so the 9s sum to 0.
  DxGetSoftImagePixel(back, 3, 0, &r, &g, &b, &a);
  EXPECT_EQ(r + g + b + a, 0);
  DxSetSoftImagePixel(back, -1, 5, 1, 1, 1, 1);
  DxDeleteSoftImage(soft);
  DxDeleteSoftImage(back);
  std::remove(path.c_str());
  EXPECT_EQ(DxCreateSoftImage(0, 5), -1);
  // 2^20 by 2^20 is 2^40 pixels, refused like the zero width above.
  EXPECT_EQ(DxCreateSoftImage(1 << 20, 1 << 20), -1);
}

TEST_F(KitTest, LoadsEncodedImagesFromMemory) {
  int soft = DxCreateSoftImage(2, 2);
  DxSetSoftImagePixel(soft, 1, 1, 0, 0, 255, 255);
  std::string path = ::testing::TempDir() + "load_image.png";
  ASSERT_EQ(DxSaveSoftImagePng(path, soft), 0);
  DxDeleteSoftImage(soft);
  auto bytes = ReadAll(path);
  int img = DxLoadImage(bytes.data(), bytes.size());
  ASSERT_GT(img, 0);
  FillScreen(0, 0, 0);
  // Each of the 2x2 pixels covers 10x10 on screen, so only the blue (1,1) reaches (15,15).
  DxDrawImageStretched(0, 0, 20, 20, img, 1);
  EXPECT_EQ(PixelAt(15, 15).b, 255);
  EXPECT_EQ(PixelAt(5, 5).b, 0);
  DxCloseHandle(img);
  std::remove(path.c_str());
}

TEST_F(KitTest, RotatedDrawTurnsAboutTheCentre) {
  // A 16x4 bar turned a quarter turn stands upright around its centre.
  int bar = SolidImage(16, 4, 255, 0, 0, 255);
  // Upright, the 16x4 bar centred on (32,32) spans y 24..40 and x 30..34, so (32,26) is red and
  // (26,32), red before turning, is not.
  DxDrawImageRotated(32, 32, 1.0, 1.0, 3.14159265358979 / 2, bar, 1);
  EXPECT_EQ(PixelAt(32, 26).r, 255);
  EXPECT_EQ(PixelAt(26, 32).r, 0);
  FillScreen(0, 0, 0);
  // Twice as wide, the bar spans x 16..48, so x 17 is red and x 14 is not.
  DxDrawImageRotated(32, 32, 2.0, 1.0, 0.0, bar, 1);  // zoomed to 32 wide
  EXPECT_EQ(PixelAt(17, 32).r, 255);
  EXPECT_EQ(PixelAt(14, 32).r, 0);
  DxCloseHandle(bar);
}

TEST_F(KitTest, ScreenPngIsWritten) {
  FillScreen(0, 0, 255);
  std::string path = ::testing::TempDir() + "screen.png";
  ASSERT_EQ(DxSaveScreenPng(path), 0);
  auto bytes = ReadAll(path);
  int soft = DxLoadSoftImage(bytes.data(), bytes.size());
  int w = 0, h = 0, r, g, b, a;
  DxGetSoftImageSize(soft, &w, &h);
  // 64 is the screen size KitTest starts the kit with.
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  DxGetSoftImagePixel(soft, 10, 10, &r, &g, &b, &a);
  EXPECT_EQ(b, 255);
  EXPECT_EQ(a, 255);
  DxDeleteSoftImage(soft);
  std::remove(path.c_str());
  // A directory that cannot be written answers -1.
  EXPECT_EQ(DxSaveScreenPng("/nonexistent-dir/x.png"), -1);
}

}  // namespace

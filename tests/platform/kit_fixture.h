// Starts the kit headless for drawing tests and helps compare pixels.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/dx.h"
#include "support/headless_kit.h"

// Starts the kit once per suite at 64x64 and shuts it down after; SetUp resets the state tests
// share, so each starts on the screen with no blend, no tint, sampling 0 and a cleared screen.
class KitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    ASSERT_TRUE(DxIsInitialized());
    dxtest::ClearWindowClose();
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxResetDrawTint();
    DxSetSampling(0);
    DxClearDrawScreen();
  }
};

struct Rgba {
  int r, g, b, a;
};

inline Rgba PixelAt(int x, int y) {
  uint32_t p = DxGetPixel(x, y);
  // DxGetPixel packs 0xAARRGGBB: 0xFF0A1E28 unpacks to r 10, g 30, b 40, a 255.
  return Rgba{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255), int(p >> 24)};
}

// A w x h image filled with one straight-alpha colour.
inline int SolidImage(int w, int h, int r, int g, int b, int a) {
  int soft = DxCreateSoftImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) DxSetSoftImagePixel(soft, x, y, r, g, b, a);
  int img = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  return img;
}

// A w x h image whose straight-alpha pixels come from `pixel` (0xAARRGGBB).
inline int PatternImage(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
  const int soft = DxCreateSoftImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixel(x, y);
      // Unpacks the same 0xAARRGGBB layout into straight-alpha channels.
      DxSetSoftImagePixel(soft, x, y, (p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24);
    }
  const int img = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  return img;
}

inline void FillScreen(int r, int g, int b) {
  // No blending, so the fill replaces every pixel; 64 matches the suite's screen size.
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawRect(0, 0, 64, 64, DxPackColor(r, g, b), 1);
}

// Allows 2 per channel; the do-while makes the three checks one statement.
#define EXPECT_NEAR_RGB(px, er, eg, eb)   \
  do {                                    \
    EXPECT_NEAR((px).r, (er), 2) << "red";   \
    EXPECT_NEAR((px).g, (eg), 2) << "green"; \
    EXPECT_NEAR((px).b, (eb), 2) << "blue";  \
  } while (0)

// The image batch and the opaque-part draw change no pixel: each scene is drawn once with
// every image draw going to the renderer on its own, blended as its mode says, and once with
// the batch, the unblended draw of opaque parts and the skipped draw of transparent parts;
// the targets read back the same, colour and alpha.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/dx_display.h"
#include "platform/dx_image_batch.h"

namespace {

// The images the scenes draw, made once per scene run (handles die with the scene's end).
struct Sheet {
  int opaque = -1;       // 16x16, alpha 255 throughout, varied colour
  int clear = -1;        // 16x16, alpha 0 throughout
  int mixed = -1;        // 16x16, opaque left half, translucent right half
  int wide = -1;         // 140x8: opaque but for single pixels at 63, 64, 127 and 128 of row 3
  int tiles = -1;        // 64x16 sheet: opaque, transparent, mixed and opaque cells of 16x16
  std::vector<int> cells;  // the sheet's four cells as sub-images
  int wideParts[6] = {};   // parts of `wide` around the 64-bit word edges

  Sheet() {
    opaque = PatternImage(16, 16, [](int x, int y) {
      return 0xFF000000u | uint32_t(x * 15) << 16 | uint32_t(y * 15) << 8 | 90u;
    });
    clear = PatternImage(16, 16, [](int x, int y) { return uint32_t(x * 9) << 16 | uint32_t(y * 9); });
    mixed = PatternImage(16, 16, [](int x, int y) {
      return (x < 8 ? 0xFF000000u : 0x70000000u) | uint32_t(200 - x * 5) << 16 | uint32_t(y * 12) << 8 | 40u;
    });
    wide = PatternImage(140, 8, [](int x, int y) {
      const bool hole = y == 3 && (x == 63 || x == 64 || x == 127 || x == 128);
      return (hole ? 0x80000000u : 0xFF000000u) | uint32_t(x % 256) << 16 | uint32_t(y * 30) << 8 | 200u;
    });
    tiles = PatternImage(64, 16, [](int x, int y) {
      const int cell = x / 16;
      const uint32_t a = cell == 1 ? 0u : (cell == 2 && (x + y) % 3 == 0) ? 0x40u : 0xFFu;
      return a << 24 | uint32_t(cell * 60 + y) << 16 | uint32_t(x * 3) << 8 | uint32_t(255 - x);
    });
    for (int i = 0; i < 4; ++i) cells.push_back(DxCreateSubImage(i * 16, 0, 16, 16, tiles));
    const int parts[6][2] = {{56, 7}, {64, 6}, {60, 8}, {120, 7}, {128, 12}, {0, 63}};
    for (int i = 0; i < 6; ++i) wideParts[i] = DxCreateSubImage(parts[i][0], 0, parts[i][1], 8, wide);
  }
  ~Sheet() {
    for (int h : cells) DxDeleteImage(h);
    for (int h : wideParts) DxDeleteImage(h);
    for (int h : {opaque, clear, mixed, wide, tiles}) DxDeleteImage(h);
  }
};

// A background with colour and alpha varying over the target.
void Background() {
  DxSetBlendMode(DX_BLEND_NONE, 255);
  for (int y = 0; y < 64; y += 8)
    for (int x = 0; x < 64; x += 8) DxDrawRect(x, y, x + 8, y + 8, DxPackColor(x * 4, y * 4, 128 + x), 1);
}

struct BlendCase {
  int mode, param;
};
const BlendCase kModes[] = {{DX_BLEND_NONE, 255},     {DX_BLEND_ALPHA, 255}, {DX_BLEND_ALPHA, 130},
                            {DX_BLEND_ADD, 200},      {DX_BLEND_SUB, 160},   {DX_BLEND_MUL, 220},
                            {DX_BLEND_INVERSE, 255},  {DX_BLEND_INVERSE, 140}, {DX_BLEND_ADD_ALT, 90},
                            {DX_BLEND_MUL_PLAIN, 255}, {DX_BLEND_ALPHA, 0}};

// Every mode, with and without useAlpha, tinted and not, for opaque, transparent and mixed
// images and cells.
void EveryMode(const Sheet& s) {
  Background();
  int i = 0;
  for (const BlendCase& m : kModes) {
    for (int useAlpha : {1, 0}) {
      DxSetBlendMode(m.mode, m.param);
      if (i % 3 == 1) DxSetDrawTint(200, 120, 255);
      const int x = (i * 7) % 56, y = (i * 5) % 48;
      DxDrawImage(x, y, s.opaque, useAlpha);
      DxDrawImage(x + 3, y + 2, s.clear, useAlpha);
      DxDrawImage(x + 5, y + 4, s.mixed, useAlpha);
      DxDrawImage(x + 1, y + 9, s.cells[i % 4], useAlpha);
      DxResetDrawTint();
      ++i;
    }
  }
}

// A tile map: rows of cells of one sheet, opaque, transparent and mixed in turn, layered,
// with a tint change, a mode change and a translucent cell between runs of the same state.
void TileMap(const Sheet& s) {
  Background();
  DxSetBlendMode(DX_BLEND_NONE, 255);
  for (int layer = 0; layer < 3; ++layer)
    for (int y = -4; y < 64; y += 16)
      for (int x = -6; x < 64; x += 16)
        DxDrawImage(x + layer * 3, y + layer, s.cells[(x / 16 + y / 16 + layer + 8) % 4], 1);
  DxSetDrawTint(255, 180, 180);
  for (int x = 0; x < 64; x += 16) DxDrawImage(x, 40, s.cells[0], 1);
  DxSetBlendMode(DX_BLEND_ALPHA, 128);
  DxDrawImage(8, 8, s.cells[0], 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxResetDrawTint();
  for (int x = 0; x < 64; x += 16) DxDrawImage(x + 2, 44, s.cells[3], 1);
  // The same spot: opaque, blended over it, opaque again on top (the order holds).
  DxDrawImage(20, 20, s.cells[0], 1);
  DxDrawImage(22, 22, s.cells[2], 1);
  DxDrawImage(24, 24, s.cells[3], 1);
}

// Many opaque parts at full strength, untinted: a checkerboard with gaps, partly off the
// target and under a clip, then a full grid over it, then a grid with one translucent part.
void OpaqueGrid(const Sheet& s) {
  Background();
  DxSetBlendMode(DX_BLEND_NONE, 255);
  for (int y = -4; y < 64; y += 8)
    for (int x = -4; x < 64; x += 8)
      if ((x / 8 + y / 8) % 2 == 0) DxDrawImagePart(x, y, (x + 4) / 8 % 2 * 8, 0, 8, 8, s.tiles, 1);
  DxDrawRect(0, 0, 2, 2, DxPackColor(1, 2, 3), 1);
  DxSetDrawArea(10, 6, 50, 58);
  for (int y = 0; y < 64; y += 8)
    for (int x = 0; x < 64; x += 8) DxDrawImagePart(x, y, 48 + x % 16, y % 16, 8, 8, s.tiles, 1);
  DxResetDrawArea();
  DxDrawPixel(1, 1, DxPackColor(9, 9, 9));
  for (int y = 0; y < 64; y += 8)
    for (int x = 0; x < 64; x += 8)
      DxDrawImagePart(x + 1, y + 2, x == 24 && y == 24 ? 32 : x % 16, 0, 8, 8, s.tiles, 1);
}

// Parts of an image crossing the 64-bit words of its rows, by DxDrawImagePart and sub-images.
void WordEdges(const Sheet& s) {
  Background();
  DxSetBlendMode(DX_BLEND_NONE, 255);
  const int sx[] = {56, 57, 62, 63, 64, 65, 120, 126, 127, 128, 129, 0, 1};
  int y = 0;
  for (int x0 : sx) {
    DxDrawImagePart(2, y, x0, 0, 9, 8, s.wide, 1);
    DxDrawImagePart(30, y, x0, 2, 5, 2, s.wide, 1);
    y += 5;
  }
  for (int i = 0; i < 6; ++i) DxDrawImage(44, i * 10, s.wideParts[i], 1);
  DxDrawImagePart(-60, 56, 0, 0, 140, 8, s.wide, 1);
}

// Everything that must flush a waiting batch in its place: clip changes, shapes, text, a
// pixel read, another target, sampling, scaled, mirrored, turned and off-grid draws, a
// capture and an image closed while its copies wait.
void Interruptions(const Sheet& s) {
  Background();
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawImage(0, 0, s.cells[0], 1);
  DxSetDrawArea(4, 4, 40, 40);
  DxDrawImage(0, 16, s.cells[0], 1);
  DxDrawImage(16, 16, s.cells[2], 1);
  DxResetDrawArea();
  DxDrawImage(32, 0, s.cells[3], 1);
  DxDrawRect(30, 2, 40, 12, DxPackColor(250, 250, 0), 1);
  DxDrawImage(34, 4, s.cells[0], 1);
  DxDrawText(2, 30, "Ab", DxPackColor(255, 255, 255));
  DxDrawImage(4, 32, s.cells[3], 1);
  (void)DxGetPixel(5, 33);
  DxDrawImage(6, 34, s.cells[0], 1);
  const int target = DxMakeScreen(32, 32, 1);
  DxSetRenderTarget(target);
  DxDrawImage(2, 2, s.cells[0], 1);
  DxDrawImage(10, 10, s.cells[2], 1);
  DxSetRenderTarget(0);
  DxDrawImage(40, 40, s.cells[3], 1);
  DxDrawImage(44, 30, target, 1);
  DxSetSampling(1);
  DxDrawImage(48, 48, s.opaque, 1);
  DxDrawImageStretched(0, 48, 24, 60, s.cells[3], 1);
  DxSetSampling(0);
  DxDrawImageStretched(30, 50, 14, 62, s.cells[0], 1);
  DxDrawImageRotated(20, 20, 1.0, 1.0, 0.4, s.cells[3], 1);
  DxDrawImageStretchedF(40.5f, 10.0f, 56.5f, 26.0f, s.cells[0], 1);
  DxDrawImage(12, 40, s.cells[0], 1);
  const int copy = DxCaptureScreen(0, 0, 20, 20);
  DxDrawImage(44, 44, copy, 1);
  DxDeleteImage(copy);
  const int gone = DxCreateSubImage(16, 0, 48, 16, s.tiles);
  DxDrawImage(8, 50, gone, 1);
  DxDeleteImage(gone);
  DxDeleteImage(target);
}

// Into targets with and without alpha, where the destination alpha shows.
void Targets(const Sheet& s) {
  for (int useAlpha : {1, 0}) {
    const int target = DxMakeScreen(48, 48, useAlpha);
    DxSetRenderTarget(target);
    for (const BlendCase& m : kModes) {
      DxSetBlendMode(m.mode, m.param);
      DxDrawImage(m.param % 32, m.mode * 3, s.cells[m.param % 4], 1);
      DxDrawImage(m.mode * 4, m.param % 30, s.mixed, 1);
      DxDrawImage(m.mode * 2, 20, s.clear, 1);
    }
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxClearDrawScreen();
    DxDrawImage(useAlpha * 16, 0, target, 1);
    DxDeleteImage(target);
  }
}

// Masked: draws through the mask layer.
void Masked(const Sheet& s) {
  Background();
  ASSERT_EQ(DxCreateMaskLayer(), 0);
  DxFillMask(0);
  DxDrawMaskImage(10, 10, s.opaque, 1);
  DxEnableMask(1);
  for (const BlendCase& m : kModes) {
    DxSetBlendMode(m.mode, m.param);
    DxDrawImage(m.mode * 3, m.param % 40, s.cells[m.param % 4], 1);
    DxDrawImage(m.param % 40, m.mode * 2, s.clear, 1);
  }
  DxEnableMask(0);
  DxDeleteMaskLayer();
}

struct Scene {
  const char* name;
  void (*draw)(const Sheet&);
};
const Scene kScenes[] = {{"every mode", EveryMode},   {"tile map", TileMap},       {"opaque grid", OpaqueGrid},
                         {"word edges", WordEdges},   {"interruptions", Interruptions}, {"targets", Targets},
                         {"masked", Masked}};

class ImageBatch : public KitTest {
 protected:
  void TearDown() override {
    dxtest::SetImageFastPaths(true);
    dxtest::AllowBackScreenInWindow(true);
  }

  // The scene drawn into the back screen, held in its texture or in the window, and read
  // back from it (presented first with `present`).
  static std::vector<uint32_t> Draw(const Scene& scene, bool fastPaths, bool inWindow, bool present) {
    dxtest::SetImageFastPaths(fastPaths);
    dxtest::AllowBackScreenInWindow(inWindow);
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxResetDrawTint();
    DxClearDrawScreen();
    if (inWindow) DxPresent();  // the window holds the back screen from here on
    {
      const Sheet sheet;
      scene.draw(sheet);
    }
    if (present) DxPresent();
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    DxSetRenderTarget(0);
    EXPECT_EQ(DxReadDrawScreen(&argb, &w, &h), 0);
    return argb;
  }

  static void ExpectSame(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    int differing = 0, first = 0;
    for (size_t i = 0; i < expected.size(); ++i)
      if (expected[i] != actual[i] && differing++ == 0) first = static_cast<int>(i);
    EXPECT_EQ(differing, 0) << "first at (" << first % 64 << ", " << first / 64 << "): " << std::hex
                            << expected[first] << " expected, " << actual[first];
  }
};

// In the back screen's texture every image draw on its own, blended as its mode says, and
// with the fast paths.
TEST_F(ImageBatch, EverySceneDrawsTheSamePixelsWithAndWithoutTheFastPaths) {
  for (const Scene& scene : kScenes) {
    for (bool present : {false, true}) {
      SCOPED_TRACE(std::string(scene.name) + (present ? ", presented" : ""));
      ExpectSame(Draw(scene, false, false, present), Draw(scene, true, false, present));
    }
  }
}

// With the fast paths, the back screen held in the window reads back as the one in the texture.
TEST_F(ImageBatch, TheWindowHoldsTheSameFrameWithTheFastPaths) {
  for (const Scene& scene : kScenes) {
    for (bool present : {false, true}) {
      SCOPED_TRACE(std::string(scene.name) + (present ? ", presented" : ""));
      ExpectSame(Draw(scene, true, false, present), Draw(scene, true, true, present));
    }
  }
}

// The scenes are not empty: the fast paths have something to keep the same.
TEST_F(ImageBatch, ScenesLeaveVisiblePictures) {
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    const std::vector<uint32_t> pixels = Draw(scene, true, false, false);
    int distinct = 0;
    for (size_t i = 1; i < pixels.size(); ++i) distinct += pixels[i] != pixels[i - 1];
    EXPECT_GT(distinct, 100);
  }
}

// A transparent part leaves the target as it was, destination alpha included; an opaque one
// replaces it in full.
TEST_F(ImageBatch, TransparentPartsLeaveTheTargetAndOpaquePartsReplaceIt) {
  const Sheet s;
  const int target = DxMakeScreen(32, 32, 1);
  DxSetRenderTarget(target);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawRect(0, 0, 32, 32, DxPackColor(10, 20, 30), 1);
  DxSetBlendMode(DX_BLEND_ALPHA, 255);
  DxDrawImage(0, 0, s.clear, 1);
  EXPECT_EQ(DxGetPixel(5, 5), 0xFF0A141Eu);
  DxDrawImage(16, 16, s.cells[0], 1);
  const Rgba p = PixelAt(16, 16);
  EXPECT_EQ(p.a, 255);
  EXPECT_EQ(p.r, 0);
  EXPECT_EQ(p.b, 255);
  DxSetRenderTarget(0);
  DxDeleteImage(target);
}

// A draw waiting in the renderer keeps its own texture when another texture's sampling
// changes before the wait ends (the renderer binds that texture to change it).
TEST_F(ImageBatch, AWaitingDrawKeepsItsTextureWhenAnotherTexturesSamplingChanges) {
  for (bool fastPaths : {false, true}) {
    SCOPED_TRACE(fastPaths ? "fast paths" : "one draw at a time");
    dxtest::SetImageFastPaths(fastPaths);
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxClearDrawScreen();
    const Sheet s;
    Background();
    const int target = DxMakeScreen(32, 32, 1);
    DxSetRenderTarget(target);
    DxDrawImage(2, 2, s.cells[0], 1);
    DxSetRenderTarget(0);
    DxDrawImage(40, 40, s.cells[3], 1);
    DxSetSampling(1);
    DxDrawImage(44, 30, s.opaque, 1);  // at its own size: smooth sampling gives its own pixels
    DxSetSampling(0);
    const Rgba cell = PixelAt(40, 40), picture = PixelAt(50, 30);
    EXPECT_EQ(cell.r, 180) << "the sheet's fourth cell, not the picture";
    EXPECT_EQ(cell.g, 144);
    EXPECT_EQ(cell.b, 207);
    EXPECT_EQ(picture.r, 6 * 15);
    EXPECT_EQ(picture.b, 90);
    DxDeleteImage(target);
  }
}

}  // namespace

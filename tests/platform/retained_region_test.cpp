// The retained region changes no pixel: each scene is a run of frames (clear, the region's
// draws, draws above it, present), drawn once with regions off and once on, and every frame
// reads back the same, in the back screen's texture and in the window. The scenes keep the
// region's run the same over several frames (so the kept texture is made and copied), change
// it (scrolling, animated cells, a cell changed, another image at a closed one's place), and
// interrupt it with every kind of renderer operation.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/dx_display.h"
#include "platform/dx_image_batch.h"
#include "platform/dx_retained_region.h"
#include "platform/dx_tiled.h"

namespace {

// The images of a scene run: a tile sheet of 16 cells of 8x8 (opaque, transparent, mixed and
// translucent), a translucent picture and a wide panorama.
struct Sheet {
  int tiles = -1;
  std::vector<int> cells;
  int picture = -1;
  int panorama = -1;

  Sheet() {
    tiles = PatternImage(32, 32, [](int x, int y) {
      const int cell = (y / 8) * 4 + x / 8;
      const uint32_t a = cell % 4 == 1 ? 0u : cell % 4 == 2 ? ((x + y) % 3 == 0 ? 0x50u : 0xFFu) : cell % 4 == 3 ? 0xA0u : 0xFFu;
      return a << 24 | uint32_t(cell * 15 + y) << 16 | uint32_t(x * 7) << 8 | uint32_t(255 - cell * 9);
    });
    for (int i = 0; i < 16; ++i) cells.push_back(DxCreateSubImage((i % 4) * 8, (i / 4) * 8, 8, 8, tiles));
    picture = PatternImage(24, 20, [](int x, int y) {
      return uint32_t(0x60 + x * 4) << 24 | uint32_t(x * 10) << 16 | uint32_t(200 - y * 5) << 8 | 77u;
    });
    panorama = PatternImage(40, 64, [](int x, int y) {
      return 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y * 4) << 8 | uint32_t((x + y) * 2);
    });
  }
  ~Sheet() {
    for (int h : cells) DxDeleteImage(h);
    for (int h : {tiles, picture, panorama}) DxDeleteImage(h);
  }
};

// The lower tile layer: 8x8 cells over the screen scrolled by (sx, sy), the cell chosen by
// place and `phase` (animated cells), `changed` swapping one cell.
void TileLayer(const Sheet& s, int sx, int sy, int phase, bool changed) {
  DxSetBlendMode(DX_BLEND_NONE, 255);
  for (int y = -8; y < 72; y += 8)
    for (int x = -8; x < 72; x += 8) {
      const int tx = (x + sx) / 8, ty = (y + sy) / 8;
      int cell = ((tx * 5 + ty * 3) % 16 + 16) % 16;
      if (cell % 4 == 0 && ((tx + ty) % 3) == 0) cell = (cell + 4 * phase) % 16;  // animated
      if (changed && x == 24 && y == 16) cell = 14;
      DxDrawImage(x - ((sx % 8) + 8) % 8, y - ((sy % 8) + 8) % 8, s.cells[cell], 1);
    }
}

// What a map frame draws above the region.
void Above(const Sheet& s, int frame) {
  DxSetBlendMode(DX_BLEND_ALPHA, 255);
  DxDrawImage(20 + frame % 3, 30, s.cells[10], 1);
  DxSetBlendMode(DX_BLEND_ALPHA, 180);
  DxDrawImage(30, 10, s.picture, 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawRect(0, 60, 64, 64, DxPackColor(10, 20, 30 + frame), 1);
}

struct Scene {
  const char* name;
  int frames;
  // The region's draws of frame `f`.
  void (*below)(const Sheet&, int f);
  // Before frame `f` is cleared.
  void (*before)(int f) = nullptr;
};

void Still(const Sheet& s, int) { TileLayer(s, 0, 0, 0, false); }
void Scrolled(const Sheet& s, int f) { TileLayer(s, f < 4 ? f * 3 : 12, f < 4 ? -f * 2 : -8, 0, false); }
void Animated(const Sheet& s, int f) { TileLayer(s, 5, 3, f / 3 % 4, false); }
void CellChanged(const Sheet& s, int f) { TileLayer(s, 0, 0, 0, f >= 3); }
void PictureBelow(const Sheet& s, int f) {
  DxSetBlendMode(DX_BLEND_ALPHA, 200);
  DxDrawImage(4, 6, s.picture, 1);  // band 6
  DxSetBlendMode(DX_BLEND_ADD, 120);
  DxDrawImage(30 + (f >= 4 ? 1 : 0), 26, s.picture, 1);  // band 5, moved once
  TileLayer(s, 0, 0, 0, false);
}
void Panorama(const Sheet& s, int f) {
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawImageTiled(0, 0, 64, 64, f < 3 ? 0 : 7, 0, s.panorama, 1, 1.0, 0.0);
  TileLayer(s, 0, 0, 0, false);
}
void Toned(const Sheet& s, int f) {
  DxSetDrawTint(255, f >= 3 ? 160 : 255, 200);
  TileLayer(s, 0, 0, 0, false);
  DxResetDrawTint();
}
void EveryBlend(const Sheet& s, int) {
  TileLayer(s, 0, 0, 0, false);
  const int modes[][2] = {{DX_BLEND_ALPHA, 140}, {DX_BLEND_ADD, 200}, {DX_BLEND_SUB, 160}, {DX_BLEND_MUL, 220},
                          {DX_BLEND_INVERSE, 200}, {DX_BLEND_MUL_PLAIN, 255}, {DX_BLEND_NONE, 255}};
  int i = 0;
  for (const auto& m : modes) {
    DxSetBlendMode(m[0], m[1]);
    for (int useAlpha : {1, 0}) {
      DxDrawImage(i * 8, 40 + useAlpha * 9, s.cells[(i * 3 + 2) % 16], useAlpha);
      DxDrawImage(i * 8 + 3, 2 + useAlpha * 9, s.picture, useAlpha);
    }
    ++i;
  }
}

// Interruptions: the tile layer with another renderer operation in its middle.
void WithOperation(const Sheet& s, const std::function<void()>& operation) {
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawImage(0, 0, s.cells[0], 1);
  DxDrawImage(8, 0, s.cells[2], 1);
  operation();
  DxSetBlendMode(DX_BLEND_NONE, 255);
  TileLayer(s, 0, 0, 0, false);
}
void Shape(const Sheet& s, int) { WithOperation(s, [] { DxDrawRect(2, 2, 12, 12, DxPackColor(250, 0, 9), 1); }); }
void Text(const Sheet& s, int) { WithOperation(s, [] { DxDrawText(2, 30, "Ab", DxPackColor(255, 255, 255)); }); }
void PixelRead(const Sheet& s, int) { WithOperation(s, [] { (void)DxGetPixel(3, 3); }); }
void ScreenPixelRead(const Sheet& s, int) { WithOperation(s, [] { (void)DxGetScreenPixel(0, 3, 3); }); }
void OtherTarget(const Sheet& s, int) {
  WithOperation(s, [&s] {
    const int target = DxMakeScreen(16, 16, 1);
    DxSetRenderTarget(target);
    DxDrawImage(2, 2, s.cells[0], 1);
    DxSetRenderTarget(0);
    DxDrawImage(40, 40, target, 1);
    DxDeleteImage(target);
  });
}
void DrawArea(const Sheet& s, int) {
  WithOperation(s, [&s] {
    DxSetDrawArea(4, 4, 40, 40);
    DxDrawImage(0, 16, s.cells[3], 1);
    DxResetDrawArea();
  });
}
void Smooth(const Sheet& s, int) {
  WithOperation(s, [&s] {
    DxSetSampling(1);
    DxDrawImage(10, 10, s.cells[4], 1);  // a part of the sheet, smooth: drawn on its own
    DxSetSampling(0);
  });
}
void SmoothWhole(const Sheet& s, int) {
  DxSetSampling(1);
  DxSetBlendMode(DX_BLEND_ALPHA, 255);
  DxDrawImage(10, 10, s.picture, 1);  // a whole image, smooth: one to one, recorded
  DxSetSampling(0);
  TileLayer(s, 0, 0, 0, false);
}
void Inexact(const Sheet& s, int) {
  WithOperation(s, [&s] {
    DxDrawImageStretched(0, 48, 24, 60, s.cells[3], 1);
    DxDrawImageRotated(20, 20, 1.0, 1.0, 0.4, s.cells[5], 1);
    DxDrawImageStretchedF(40.5f, 10.0f, 56.5f, 26.0f, s.cells[0], 1);
  });
}
void Capture(const Sheet& s, int) {
  WithOperation(s, [] {
    const int copy = DxCaptureScreen(0, 0, 20, 20);
    DxDrawImage(44, 44, copy, 1);
    DxDeleteImage(copy);
  });
}
void CopyToImage(const Sheet& s, int) {
  WithOperation(s, [] {
    const int copy = DxMakeScreen(64, 64, 0);
    DxCopyScreenToImage(copy);
    DxSetBlendMode(DX_BLEND_ALPHA, 100);
    DxDrawImage(5, 5, copy, 1);
    DxDeleteImage(copy);
  });
}
void Closed(const Sheet& s, int) {
  WithOperation(s, [&s] {
    const int gone = DxCreateSubImage(8, 8, 16, 16, s.tiles);
    DxDrawImage(8, 50, gone, 1);
    DxDeleteImage(gone);
  });
}
void Masked(const Sheet& s, int) {
  WithOperation(s, [&s] {
    ASSERT_EQ(DxCreateMaskLayer(), 0);
    DxFillMask(0);
    DxDrawMaskImage(10, 10, s.picture, 1);
    DxEnableMask(1);
    DxDrawImage(12, 12, s.cells[6], 1);
    DxEnableMask(0);
    DxDeleteMaskLayer();
  });
}
// Turned off and on inside the region.
void FastPathsOff(const Sheet& s, int) {
  WithOperation(s, [&s] {
    dxtest::SetImageFastPaths(false);
    DxDrawImage(10, 10, s.cells[4], 1);
    dxtest::SetImageFastPaths(true);
  });
}
// A new image drawn where a closed one was, frame after frame (its texture may come back at
// the same address with other pixels).
int g_replaced = -1;  // made before the frame's clear, closed after the frame
void MakeReplaced(int f) {
  DxDeleteImage(g_replaced);
  g_replaced = PatternImage(16, 16, [f](int x, int y) {
    return 0xFF000000u | uint32_t(f * 40 + x) << 16 | uint32_t(y * 9) << 8 | uint32_t(f * 13);
  });
}
void ImageReplaced(const Sheet& s, int) {
  TileLayer(s, 0, 0, 0, false);
  DxDrawImage(20, 20, g_replaced, 1);
}
const Scene kScenes[] = {
    {"still", 6, Still},           {"scrolled", 8, Scrolled},       {"animated", 10, Animated},
    {"cell changed", 6, CellChanged}, {"picture below", 7, PictureBelow}, {"panorama", 6, Panorama},
    {"toned", 6, Toned},           {"every blend", 5, EveryBlend},  {"shape", 4, Shape},
    {"text", 4, Text},             {"pixel read", 4, PixelRead},    {"screen pixel read", 4, ScreenPixelRead},
    {"other target", 4, OtherTarget}, {"draw area", 4, DrawArea},   {"smooth part", 4, Smooth},
    {"smooth whole", 5, SmoothWhole}, {"inexact", 4, Inexact},      {"capture", 4, Capture},
    {"copy to image", 4, CopyToImage}, {"closed image", 4, Closed}, {"masked", 4, Masked},
    {"fast paths off", 4, FastPathsOff}, {"image replaced", 5, ImageReplaced, MakeReplaced},
};

class RetainedRegion : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    regionsWereOn_ = dxtest::RetainedRegionsOn();
  }
  void TearDown() override {
    dxtest::SetRetainedRegions(regionsWereOn_);
    dxtest::SetImageFastPaths(true);
    dxtest::AllowBackScreenInWindow(true);
  }

  // Every frame of the scene read back after it was presented.
  static std::vector<std::vector<uint32_t>> Run(const Scene& scene, bool region, bool inWindow,
                                                bool drawBefore = false) {
    dxtest::SetRetainedRegions(region);
    dxtest::AllowBackScreenInWindow(inWindow);
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxResetDrawTint();
    DxSetSampling(0);
    DxClearDrawScreen();
    DxPresent();  // held in the window from here on, when allowed
    EXPECT_EQ(DxBackScreenInWindow(), inWindow);
    (void)dxtest::TakeRetainedRegionCounts();
    std::vector<std::vector<uint32_t>> frames;
    const Sheet sheet;
    for (int f = 0; f < scene.frames; ++f) {
      if (scene.before) scene.before(f);
      DxSetBlendMode(DX_BLEND_NONE, 255);
      DxClearDrawScreen();
      if (drawBefore) DxDrawPixel(1, 1, DxPackColor(1, 2, 3));
      DxBeginRetainedRegion();
      scene.below(sheet, f);
      DxEndRetainedRegion();
      Above(sheet, f);
      std::vector<uint32_t> argb;
      int w = 0, h = 0;
      EXPECT_EQ(DxReadDrawScreen(&argb, &w, &h), 0);
      frames.push_back(std::move(argb));
      DxPresent();
    }
    DxDeleteImage(g_replaced);
    g_replaced = -1;
    return frames;
  }

  bool regionsWereOn_ = false;

  static void ExpectSame(const std::vector<std::vector<uint32_t>>& expected,
                         const std::vector<std::vector<uint32_t>>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t f = 0; f < expected.size(); ++f) {
      ASSERT_EQ(expected[f].size(), actual[f].size());
      int differing = 0, first = 0;
      for (size_t i = 0; i < expected[f].size(); ++i)
        if (expected[f][i] != actual[f][i] && differing++ == 0) first = static_cast<int>(i);
      EXPECT_EQ(differing, 0) << "frame " << f << ", first at (" << first % 64 << ", " << first / 64
                              << "): " << std::hex << expected[f][first] << " expected, " << actual[f][first];
    }
  }
};

TEST_F(RetainedRegion, EverySceneDrawsTheSamePixelsWithAndWithoutTheRegion) {
  for (const Scene& scene : kScenes) {
    for (bool inWindow : {false, true}) {
      SCOPED_TRACE(std::string(scene.name) + (inWindow ? ", in the window" : ", in the texture"));
      const auto without = Run(scene, false, inWindow);
      const auto with = Run(scene, true, inWindow);
      ExpectSame(without, with);
    }
  }
}

// The back screen held in the window and in its texture agree with the region on.
TEST_F(RetainedRegion, TheWindowHoldsTheSameFramesAsTheTexture) {
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    ExpectSame(Run(scene, true, false), Run(scene, true, true));
  }
}

// The scenes exercise what they are for: a still run is kept and then copied, in both
// homes of the back screen; a run that changes every frame is drawn straight; an operation
// inside the region ends it early; a region that does not start on a fresh clear records
// nothing.
TEST_F(RetainedRegion, StillRunsAreCopiedChangingRunsDrawnAndInterruptionsEndTheRecording) {
  struct Case {
    const char* scene;
    bool inWindow;
    bool drawBefore;
    dxtest::RetainedRegionCounts expected;
  };
  const Case cases[] = {
      {"still", false, false, {4, 1, 1, 0}},
      {"still", true, false, {4, 1, 1, 0}},
      {"scrolled", true, false, {2, 1, 5, 0}},      // frames 0-4 differ, 5 kept, 6-7 copied
      {"animated", false, false, {3, 3, 4, 0}},     // a phase of 3 frames: direct, kept, copied
      {"cell changed", true, false, {2, 2, 2, 0}},
      {"image replaced", false, false, {0, 0, 5, 0}},
      {"shape", true, false, {0, 0, 0, 4}},
      {"text", false, false, {0, 0, 0, 4}},
      {"still", true, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Scene* scene = nullptr;
    for (const Scene& s : kScenes) {
      if (std::string(s.name) == c.scene) scene = &s;
    }
    ASSERT_NE(scene, nullptr) << c.scene;
    SCOPED_TRACE(std::string(c.scene) + (c.inWindow ? ", in the window" : ", in the texture") +
                 (c.drawBefore ? ", drawn before" : ""));
    Run(*scene, true, c.inWindow, c.drawBefore);
    const dxtest::RetainedRegionCounts n = dxtest::TakeRetainedRegionCounts();
    EXPECT_EQ(n.copied, c.expected.copied);
    EXPECT_EQ(n.kept, c.expected.kept);
    EXPECT_EQ(n.direct, c.expected.direct);
    EXPECT_EQ(n.interrupted, c.expected.interrupted);
  }
}

// Drawn into before it begins, the region draws as usual, with the same pixels.
TEST_F(RetainedRegion, ARegionThatDoesNotStartOnAFreshClearDrawsAsUsual) {
  const Scene& still = kScenes[0];
  for (bool inWindow : {false, true}) {
    SCOPED_TRACE(inWindow ? "in the window" : "in the texture");
    ExpectSame(Run(still, false, inWindow, true), Run(still, true, inWindow, true));
  }
}

}  // namespace

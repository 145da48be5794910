// Pictures drawn onto the kit's 64 x 64 back screen: a picture record set up directly with
// an image, a known background and pixel reads.
#pragma once

#include <vector>

#include "picture/picture_placement.h"
#include "gamedata/game_data_version.h"
#include "picture_fixture.h"

class PictureDrawTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    GameDataVersion = 340;
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxSetDrawTint(255, 255, 255);
    DxSetSampling(0);
    Background(0, 0, 0);
  }
  void TearDown() override {
    for (int h : images_) DxCloseHandle(h);
    PictureTest::TearDown();
  }

  static void Background(int r, int g, int b) {
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxDrawRect(0, 0, 64, 64, DxPackColor(r, g, b), 1);
  }

  // A shown picture of one w x h cell of one colour, top-left at (x, y).
  Game_Picture ImagePicture(int w, int h, int r, int g, int b, double x = 0, double y = 0) {
    return CellsPicture(w, h, {{r, g, b}}, x, y);
  }

  // A picture whose cells, side by side, have the given colours.
  Game_Picture CellsPicture(int w, int h, const std::vector<std::array<int, 3>>& colours, double x = 0, double y = 0) {
    Game_Picture p;
    p.id = 1;
    const int soft = DxCreateSoftImage(w * static_cast<int>(colours.size()), h);
    for (size_t c = 0; c < colours.size(); ++c)
      for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
          DxSetSoftImagePixel(soft, static_cast<int>(c) * w + xx, yy, colours[c][0], colours[c][1], colours[c][2], 255);
    p.imageHandle = Keep(DxCreateImageFromSoftImage(soft));
    DxDeleteSoftImage(soft);
    for (size_t c = 0; c < colours.size(); ++c)
      p.cellHandles.push_back(Keep(DxCreateSubImage(static_cast<int>(c) * w, 0, w, h, p.imageHandle)));
    p.width = p.widthFrom = w;
    p.height = p.heightFrom = h;
    p.divisionsX = static_cast<int32_t>(colours.size());
    p.x = p.xFrom = x;
    p.y = p.yFrom = y;
    p.opacity = p.opacityFrom = 255;
    p.sourceKind = -1;
    p.notReady = false;
    return p;
  }

  int Keep(int handle) {
    images_.push_back(handle);
    return handle;
  }

  struct Rgb {
    int r, g, b;
  };
  static Rgb Pixel(int x, int y) {
    const uint32_t v = DxGetPixel(x, y);
    return Rgb{int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  }

 private:
  std::vector<int> images_;
};

#define EXPECT_RGB_NEAR(px, er, eg, eb)      \
  do {                                       \
    const auto got_ = (px);                  \
    EXPECT_NEAR(got_.r, (er), 2) << "red";   \
    EXPECT_NEAR(got_.g, (eg), 2) << "green"; \
    EXPECT_NEAR(got_.b, (eb), 2) << "blue";  \
  } while (0)

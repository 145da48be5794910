// The back screen kept in the window: a frame drawn straight into the window reads back the
// same as one drawn into the back screen's texture, before and after it is shown, and the
// uses that need a texture (copies, captures) get the shown frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/dx_display.h"
#include "platform/dx_window_back_screen.h"

namespace {

class WindowBackScreen : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    dxtest::AllowBackScreenInWindow(true);
    DxPresent();  // the window has been given the whole back screen: it holds it from now on
  }
  void TearDown() override { dxtest::AllowBackScreenInWindow(true); }

  static std::vector<uint32_t> Screen() {
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    DxSetRenderTarget(0);
    EXPECT_EQ(DxReadDrawScreen(&argb, &w, &h), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    return argb;
  }
  static std::vector<uint32_t> ImagePixels(int image) {
    DxSetRenderTarget(image);
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    EXPECT_EQ(DxReadDrawScreen(&argb, &w, &h), 0);
    DxSetRenderTarget(0);
    return argb;
  }
};

// A frame of pictures in every blend mode, opaque and translucent, plain shapes, clipped,
// through the mask and with text, all on whole pixels. With `turned`, pictures scaled with
// smoothing, turned and on four free corners, an ellipse and a line over it.
void DrawPictureFrame(bool turned) {
  DxClearDrawScreen();
  DxSetBlendMode(DX_BLEND_NONE, 255);
  for (int y = 0; y < 64; y += 8)
    for (int x = 0; x < 64; x += 8) DxDrawRect(x, y, x + 8, y + 8, DxPackColor(x * 4, y * 4, 128), 1);
  const int half = SolidImage(12, 12, 250, 40, 20, 128);
  const int opaque = SolidImage(10, 10, 30, 200, 90, 255);
  const struct {
    int mode, param;
  } modes[] = {{DX_BLEND_NONE, 255},   {DX_BLEND_ALPHA, 180}, {DX_BLEND_ADD, 200}, {DX_BLEND_SUB, 160},
               {DX_BLEND_MUL, 220},    {DX_BLEND_INVERSE, 140}, {DX_BLEND_ADD_ALT, 90}, {DX_BLEND_MUL_PLAIN, 255}};
  int x = 0;
  for (const auto& m : modes) {
    DxSetBlendMode(m.mode, m.param);
    DxDrawImage(x, 2, half, 1);
    DxDrawImage(x, 16, half, 0);
    DxDrawRect(x, 30, x + 6, 36, DxPackColor(90, 160, 240), 1);
    x += 8;
  }
  DxSetBlendMode(DX_BLEND_ALPHA, 255);
  DxSetDrawTint(200, 120, 255);
  DxDrawImagePart(40, 40, 2, 2, 8, 8, half, 1);
  DxResetDrawTint();
  DxSetDrawArea(10, 10, 40, 40);
  DxDrawRect(4, 20, 50, 28, DxPackColor(255, 255, 0), 0);
  DxDrawPixel(12, 12, DxPackColor(0, 255, 255));
  DxResetDrawArea();
  DxDrawText(2, 44, "Ab", DxPackColor(255, 255, 255));
  if (turned) {
    DxSetDrawTint(200, 120, 255);
    DxSetSampling(1);
    DxDrawImageStretchedF(3.3f, 38.6f, 29.7f, 61.2f, half, 1);
    DxDrawImageRotated(45.5, 48.25, 1.7, 1.3, 0.6, opaque, 1);
    DxResetDrawTint();
    DxDrawImageFloat(30.2f, 40.1f, 60.7f, 44.9f, 58.3f, 63.0f, 33.1f, 58.4f, half, 1);
    DxSetSampling(0);
    DxDrawEllipse(30, 30, 18, 11, DxPackColor(255, 255, 0), 0, 2);
    DxDrawLine(0, 63, 63, 0, DxPackColor(0, 255, 255), 3);
  }
  ASSERT_EQ(DxCreateMaskLayer(), 0);
  DxFillMask(0);
  DxDrawMaskImage(20, 20, opaque, 1);
  DxEnableMask(1);
  DxSetBlendMode(DX_BLEND_SUB, 200);
  DxDrawRect(16, 16, 40, 40, DxPackColor(120, 60, 30), 1);
  DxEnableMask(0);
  DxDeleteMaskLayer();
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDeleteImage(half);
  DxDeleteImage(opaque);
}

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return -1;
  int differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
  return differ;
}

TEST_F(WindowBackScreen, AFrameOnWholePixelsIsDrawnInTheWindowAsInTheTexture) {
  ASSERT_TRUE(DxBackScreenInWindow()) << "the headless window keeps its pixels once shown";
  DrawPictureFrame(false);
  ASSERT_TRUE(DxBackScreenInWindow());
  const std::vector<uint32_t> inWindow = Screen();
  DxPresent();
  EXPECT_EQ(Screen(), inWindow) << "the shown frame reads back unchanged";
  EXPECT_EQ(DxGetScreenPixel(0, 50, 3), inWindow[3 * 64 + 50]);

  dxtest::AllowBackScreenInWindow(false);
  ASSERT_FALSE(DxBackScreenInWindow());
  DrawPictureFrame(false);
  EXPECT_EQ(Differing(Screen(), inWindow), 0) << "pixels differ between the window and the texture";
}

// Turned and scaled pictures, lines and ellipses are drawn in the texture: the frame moves
// there at the first of them and comes out as if drawn there throughout.
TEST_F(WindowBackScreen, AFrameWithTurnedPicturesMovesToTheTexture) {
  ASSERT_TRUE(DxBackScreenInWindow());
  DrawPictureFrame(true);
  EXPECT_FALSE(DxBackScreenInWindow());
  const std::vector<uint32_t> moved = Screen();
  dxtest::AllowBackScreenInWindow(false);
  DrawPictureFrame(true);
  EXPECT_EQ(Differing(Screen(), moved), 0) << "pixels differ from the frame drawn in the texture";
}

// After a frame is shown, everything that takes the back screen as a texture still gets that
// frame; the window hands the back screen over for a while and then holds it again.
TEST_F(WindowBackScreen, TextureUsesOfTheShownFrameGetIt) {
  const struct Case {
    const char* name;
    std::function<int()> copy;  // a new image of the whole back screen
  } cases[] = {
      {"capture", [] { return DxCaptureScreen(0, 0, 64, 64); }},
      {"copy into an image",
       [] {
         const int image = DxMakeScreen(64, 64, 0);
         EXPECT_EQ(DxCopyScreenToImage(image), 0);
         return image;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 70 && !DxBackScreenInWindow(); ++i) DxPresent();
    ASSERT_TRUE(DxBackScreenInWindow());
    DrawPictureFrame(false);
    const std::vector<uint32_t> shown = Screen();
    DxPresent();
    const int image = c.copy();
    ASSERT_GT(image, 0);
    EXPECT_FALSE(DxBackScreenInWindow()) << "the back screen went into its texture";
    EXPECT_EQ(ImagePixels(image), shown);
    EXPECT_EQ(Screen(), shown);
    DxDeleteImage(image);
    DxPresent();
    EXPECT_FALSE(DxBackScreenInWindow()) << "the next frames go through the texture";
  }
}

// Drawing over the shown frame (a box over the last frame, as waits and error boxes do) and
// showing it again keeps the frame under the box.
TEST_F(WindowBackScreen, DrawsAfterAShownFrameGoOverIt) {
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawRect(0, 0, 64, 64, DxPackColor(10, 90, 200), 1);
  DxPresent();
  DxSetBlendMode(DX_BLEND_ALPHA, 128);
  DxDrawRect(8, 8, 24, 24, DxPackColor(255, 255, 255), 1);
  DxPresent();
  const Rgba under = PixelAt(40, 40), over = PixelAt(16, 16);
  EXPECT_NEAR_RGB(under, 10, 90, 200);
  EXPECT_NEAR_RGB(over, 133, 173, 228);
  EXPECT_EQ(under.a, 255);
}

// The start-up check that the window keeps its pixels once shown; the back screen is
// cleared afterwards and the window holds it again from the next present.
TEST_F(WindowBackScreen, TheHeadlessWindowKeepsWhatItShowed) {
  EXPECT_TRUE(dxtest::WindowKeepsFrame());
  DxClearDrawScreen();
  DxPresent();
  EXPECT_TRUE(DxBackScreenInWindow());
  EXPECT_EQ(DxGetScreenPixel(0, 63, 63), 0xFF000000u);
}

// A screen size change or a window that changes size takes the back screen out of the window.
TEST_F(WindowBackScreen, WindowChangesTakeTheBackScreenBack) {
  ASSERT_TRUE(DxBackScreenInWindow());
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawRect(0, 0, 64, 64, DxPackColor(70, 20, 140), 1);
  DxPresent();
  ASSERT_EQ(DxSetWindowClientSize(64, 64), 0);
  EXPECT_FALSE(DxBackScreenInWindow());
  EXPECT_NEAR_RGB(PixelAt(5, 60), 70, 20, 140);
}

}  // namespace

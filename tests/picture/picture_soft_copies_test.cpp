// The working copy a filter makes in the software mode (SoftModeFlag=1): a file picture gets
// a private reload of its file, a capture or XY-array image a copy without alpha.
#include <filesystem>

#include "gamedata/xy_array.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_owned_images.h"
#include "picture_fixture.h"
#include "sound_input/game_ini_settings.h"

namespace {

class SoftCopiesTest : public PictureTest {
 protected:
  void TearDown() override {
    GameIni.SoftModeFlag = 0;
    GamePictures.Clear(true);
    EXPECT_EQ(OwnedImageCount(), 0);
    PictureTest::TearDown();
  }
  // Pixel (x, y) of an image as 0xAARRGGBB, read through a target it is copied onto.
  static uint32_t PixelOf(int image, int x, int y) {
    int w = 0, h = 0;
    DxGetImageSize(image, &w, &h);
    const int target = DxMakeScreen(w, h, 1);
    const int previous = DxGetRenderTarget();
    DxSetRenderTarget(target);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxDrawImage(0, 0, image, 1);
    const uint32_t pixel = DxGetPixel(x, y);
    DxSetRenderTarget(previous);
    DxCloseHandle(target);
    return pixel;
  }
  static void WriteSolidPng(const std::string& name, int r, int g, int b) {
    const int soft = DxCreateSoftImage(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) DxSetSoftImagePixel(soft, x, y, r, g, b, 255);
    DxSaveSoftImagePng((std::filesystem::path(GameFolder) / "Data" / name).string(), soft);
    DxDeleteSoftImage(soft);
  }
};

// The file changed on disk after it was shown: the software mode's copy is a fresh load of
// it, while the drawing mode's copy is drawn from the cached image.
TEST_F(SoftCopiesTest, AFilePictureIsLoadedAgainForItsCopy) {
  for (const int softMode : {0, 1}) {
    SCOPED_TRACE(softMode);
    GameIni.SoftModeFlag = 0;
    WriteSolidPng("a.png", 90, 120, 200);
    ShowIds(1, 2, "a.png");
    GameIni.SoftModeFlag = softMode;
    WriteSolidPng("a.png", 10, 20, 30);
    Game_Picture& one = *GamePictures.Find(1);
    const int32_t cached = one.imageHandle;
    const std::vector<int32_t> cachedCells = one.cellHandles;
    one.appliedFilters.push_back({3, 0, 0, 0, 0});
    one.ApplyFilter(one.appliedFilters.back());
    ASSERT_NE(one.filteredImage, -1);
    EXPECT_EQ(one.imageHandle, one.filteredImage);
    EXPECT_EQ(one.originalImage, cached);
    ASSERT_EQ(one.cellHandles.size(), 1u);
    EXPECT_NE(one.cellHandles, cachedCells);
    // Inverted: of the new file in the software mode, of the cached image otherwise.
    const uint32_t inverted = softMode ? 0xFFF5EBE1u : 0xFFA58737u;
    EXPECT_EQ(PixelOf(one.cellHandles[0], 1, 1), inverted);
    // The cached image, which picture 2 shows, is not changed.
    EXPECT_EQ(GamePictures.Find(2)->imageHandle, cached);
    EXPECT_EQ(PixelOf(cached, 1, 1), 0xFF5A78C8u);
    one.RestoreUnfilteredImage();
    EXPECT_EQ(one.imageHandle, cached);
    EXPECT_EQ(one.cellHandles, cachedCells);
    EXPECT_EQ(OwnedImageCount(), 0);
    GamePictures.Clear(true);
    ClearPictureImageCache();
  }
}

// An XY-array image with a transparent pixel: the software mode's copy has no alpha, so
// that pixel turns opaque black; the drawing mode's copy keeps it transparent.
TEST_F(SoftCopiesTest, AnXYImageCopyHasNoAlphaInTheSoftwareMode) {
  LiveXYArrays.byNumber[1] = {{0}, {255}};      // alpha of (0, 0) and (1, 0)
  LiveXYArrays.byNumber[2] = {{200}, {200}};    // red
  for (const int softMode : {0, 1}) {
    SCOPED_TRACE(softMode);
    GameIni.SoftModeFlag = softMode;
    ShowIds(1, 1, "<XY_IMAGE/A=1/R=2>");
    Game_Picture& p = *GamePictures.Find(1);
    ASSERT_EQ(p.sourceKind, 3);
    p.appliedFilters.push_back({5, 0, 255, 0, 255});  // levels that change nothing
    p.ApplyFilter(p.appliedFilters.back());
    ASSERT_NE(p.filteredImage, -1);
    EXPECT_EQ(PixelOf(p.filteredImage, 0, 0), softMode ? 0xFF000000u : 0x00000000u);
    EXPECT_EQ(PixelOf(p.filteredImage, 1, 0), 0xFFC80000u);
    GamePictures.Clear(true);
  }
}

}  // namespace

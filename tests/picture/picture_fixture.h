// Pictures need the kit for their images: it runs headless for the whole suite, and each
// test starts from a reset world.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../support/game_state_fixture.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "gamedata/basic_settings.h"
#include "gamedata/screen_sound.h"
#include "picture/picture.h"
#include "picture/picture_list.h"
#include "picture/picture_movie.h"
#include "platform/dx.h"
#include "support/headless_kit.h"

class PictureTest : public ::testing::Test {
 public:
  // Shows a plain picture on each ID of the range.
  static void ShowIds(int32_t from, int32_t to, const char* source = "a.png") {
    PictureShowRequest r;
    r.source = source;
    r.show = {.divisionsX = 1, .divisionsY = 1, .pattern = kPictureKeep, .opacity = 255, .zoomX = 100,
              .zoomY = 100, .colour = 100 * 65536 + 100 * 256 + 100};
    GamePictures.Show(from, to, r, false);
  }

  // An opaque w x h image of one colour.
  static int SolidImage(int w, int h, int r, int g, int b) {
    const int soft = DxCreateSoftImage(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) DxSetSoftImagePixel(soft, x, y, r, g, b, 255);
    const int image = DxCreateImageFromSoftImage(soft);
    DxDeleteSoftImage(soft);
    return image;
  }

 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    testsupport::ResetWorld();
    // Reports write their log into the game folder: one of the test's own.
    folder_ = testsupport::MakeScratchFolder("pictures");
    GameFolder = folder_.string() + "/";
    // The files the list tests show: small images, since a show loads its file.
    for (const char* name : {"a.png", "A.png", "B.png", "b.png", "five.png", "one.png", "other.png", "pics/x.png",
                             "pictures/face.png", "seven.png", "x.png"})
      WritePng(folder_ / "Data" / name, 4, 4);
  }

  static void WritePng(const std::filesystem::path& path, int w, int h) {
    std::filesystem::create_directories(path.parent_path());
    const int soft = DxCreateSoftImage(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) DxSetSoftImagePixel(soft, x, y, 90, 120, 200, 255);
    DxSaveSoftImagePng(path.string(), soft);
    DxDeleteSoftImage(soft);
  }
  void TearDown() override {
    // Screen captures that shows took outlive the reset; the test lets go of them.
    ScreenCaptureHandles& c = Screen.captures.handles;
    for (int32_t* image : {&c.ScreenCaptureImage, &c.MapCaptureImage}) {
      if (*image != -1) DxCloseHandle(*image);
      *image = -1;
    }
    for (int32_t* soft : {&c.ScreenCaptureSoftImage, &c.MapCaptureSoftImage}) {
      if (*soft != -1) DxDeleteSoftImage(*soft);
      *soft = -1;
    }
    GameBasicSettings.byteFields[35] = nullptr;
    ResetGameState();
    GameFolder.clear();
    testsupport::RemoveScratchFolder(folder_);
  }

  // Byte 35 of the basic settings (the layout follows the screen size when 1).
  void SetLayoutByte(int8_t value) {
    layoutByte_ = value;
    GameBasicSettings.byteFields[35] = &layoutByte_;
  }

  static std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    for (const Game_Picture& p : GamePictures.pictures) ids.push_back(p.id);
    return ids;
  }

 private:
  int8_t layoutByte_ = 0;
  std::filesystem::path folder_;
};

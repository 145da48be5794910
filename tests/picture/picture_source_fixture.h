// Pictures shown from files of a scratch game folder, with every report recorded.
#pragma once

#include <string>
#include <vector>

#include "picture/picture_image_cache.h"
#include "picture/picture_owned_images.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "messages/message_table.h"
#include "picture_fixture.h"

namespace picsrc {

struct Report {
  std::string message, detail;
};
inline std::vector<Report> Reports;

inline std::string RecordReport() {
  const std::string& t = LastErrorText;
  const size_t first = t.find('\n'), last = t.rfind('\n');
  Reports.push_back({t.substr(0, first), t.substr(first + 1, last - first - 1)});
  return std::string();
}

inline std::string M(const wchar_t* key) { return GetMessageText(key); }

// Colour word of 100 % in each channel.
constexpr int32_t kNeutral = 100 * 65536 + 100 * 256 + 100;

// The arguments of a plain show: pattern 1, blend type 0, zoom 100 %, angle 0.
inline PictureShowArgs ShowArgs(int32_t dX, int32_t dY, int32_t x = 0, int32_t y = 0, int32_t frames = 0,
                                int32_t anchor = 0, int32_t opacity = 255) {
  return {.divisionsX = dX, .divisionsY = dY, .x = x, .y = y, .pattern = 1, .opacity = opacity, .option = 0,
          .frames = frames, .zoomX = 100, .zoomY = 100, .angle = 0, .anchor = anchor, .colour = kNeutral};
}

}  // namespace picsrc

class PictureSourceTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    SceneNumber = 1;  // reports are made only while a game runs
    saved_ = ReportHooks;
    ReportHooks.locationMarker = picsrc::RecordReport;
    ReportHooks.presentBox = [](const std::string&, const std::string&, const std::string&) {};
    ReportHooks.waitForKey = [] {};
    picsrc::Reports.clear();
    std::filesystem::create_directories(GameFolder + "Data");
    startImages_ = DxGetImageCount();
  }
  void TearDown() override {
    GamePictures.Clear(true);
    ScreenCaptureHandles& c = Screen.captures.handles;
    const int captures = (c.ScreenCaptureImage != -1) + (c.MapCaptureImage != -1);
    EXPECT_EQ(DxGetImageCount() - captures, startImages_);
    EXPECT_EQ(OwnedImageCount(), 0);
    ReportHooks = saved_;
    picsrc::Reports.clear();
    PictureTest::TearDown();
  }

  // A w x h PNG of one colour at the path below the game folder.
  static void WriteImage(const std::string& pathInGame, int w, int h, int r = 200, int g = 10, int b = 10) {
    const std::filesystem::path full = std::filesystem::path(GameFolder) / pathInGame;
    std::filesystem::create_directories(full.parent_path());
    const int soft = DxCreateSoftImage(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) DxSetSoftImagePixel(soft, x, y, r, g, b, 255);
    DxSaveSoftImagePng(full.string(), soft);
    DxDeleteSoftImage(soft);
  }

  // A fresh picture with the ID, shown at once (or queued with a delay).
  static Game_Picture& Show(int32_t id, const std::string& source, const PictureShowArgs& args,
                            int32_t delay = 0, bool relative = false, bool sized = false) {
    PictureShowRequest r;
    r.source = source;
    r.show = args;
    r.delay = delay;
    r.relative = relative;
    GamePictures.Show(id, id, r, sized);
    return *GamePictures.Find(id);
  }

  static size_t Count(const std::string& message) {
    size_t n = 0;
    for (const auto& r : picsrc::Reports) n += r.message == message ? 1 : 0;
    return n;
  }

  int startImages_ = 0;

 private:
  ErrorReportHooks saved_;
};

// The extended command's screen image (sub-command 17), headless: the file holds the last
// drawn game screen (read from the back screen whatever target is selected, or from the
// game's own buffer in the scaled full screen), as PNG, JPEG or BMP by the name's ending,
// and replaces an older file without leaving a temporary one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/display_state.h"
#include "foundation/atomic_file.h"
#include "gamedata/screen_size.h"
#include "interpreter/command_dispatch.h"
#include "platform/dx.h"
#include "platform/dx_system.h"
#include "support/event_world.h"
#include "support/headless_kit.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 64, kH = 48;

class ExtendedScreenImageTest : public EventWorldTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(kW, kH); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    EventWorldTest::SetUp();
    folder_ = testsupport::MakeScratchFolder("screen-image");
    GameFolder = folder_.string() + "/";
    ScreenWidth = kW;
    ScreenHeight = kH;
    // The last drawn frame: dark blue with an orange box at (10, 8)-(30, 20).
    DxSetRenderTarget(0);
    DxDrawRect(0, 0, kW, kH, 0xFF102040u, 1);
    DxDrawRect(10, 8, 30, 20, 0xFFE08020u, 1);
    // The game has another target selected when the command runs.
    other_ = DxMakeScreen(16, 16, 0);
    ASSERT_GT(other_, 0);
    DxSetRenderTarget(other_);
    DxDrawRect(0, 0, 16, 16, 0xFF00FF00u, 1);
  }
  void TearDown() override {
    DxSetRenderTarget(0);
    DxDeleteImage(other_);
    EventWorldTest::TearDown();
    testsupport::RemoveScratchFolder(folder_);
  }
  void Run(const std::string& name) {
    command_.args = {10001, 17};
    command_.strings = {name};
    in_.currentCommand = &command_;
    const CommandRow& row = FindCommandRow(10001);
    ASSERT_NE(row.handler, nullptr);
    EXPECT_TRUE(row.handler(in_));
  }
  fs::path folder_;
  int other_ = 0;
  Game_EventInterpreter in_;
  EventCommand command_;
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ExtendedScreenImageTest, TheFileHoldsTheLastDrawnFrame) {
  fs::create_directories(folder_ / "Album");
  struct Case {
    const char* name;
    const char* magic;  // the file's first bytes
    int tolerance;      // per channel: JPEG is close, the others exact
  } cases[] = {
      {"Album/shot.png", "\x89PNG", 0},
      {"album/shot.JPG", "\xFF\xD8\xFF", 12},
      {"Album/shot.jpeg", "\xFF\xD8\xFF", 12},
      {"Album/shot.bmp", "BM", 0},
      {"Album/shot", "BM", 0},
  };
  struct Probe {
    int x, y;
    int r, g, b;
  } probes[] = {{2, 2, 0x10, 0x20, 0x40}, {20, 14, 0xE0, 0x80, 0x20}, {60, 44, 0x10, 0x20, 0x40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.name);
    fs::path file = folder_ / "Album" / fs::path(c.name).filename();
    const std::string bytes = ReadAll(file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.compare(0, std::string(c.magic).size(), c.magic), 0);
    for (const auto& e : fs::directory_iterator(file.parent_path())) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    const int soft = DxLoadSoftImage(bytes.data(), bytes.size());
    ASSERT_GE(soft, 0);
    int w = 0, h = 0;
    DxGetSoftImageSize(soft, &w, &h);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    for (const Probe& p : probes) {
      int r = 0, g = 0, b = 0, a = 0;
      DxGetSoftImagePixel(soft, p.x, p.y, &r, &g, &b, &a);
      EXPECT_LE(std::abs(r - p.r), c.tolerance) << p.x << "," << p.y;
      EXPECT_LE(std::abs(g - p.g), c.tolerance) << p.x << "," << p.y;
      EXPECT_LE(std::abs(b - p.b), c.tolerance) << p.x << "," << p.y;
    }
    DxDeleteSoftImage(soft);
  }
  EXPECT_EQ(DxGetRenderTarget(), other_) << "the game's target stays selected";
}

// In the scaled full screen the back screen has the monitor's size and holds the stretched
// picture; the file holds the game's own buffer at the game screen's size.
TEST_F(ExtendedScreenImageTest, TheScaledFullScreenSavesTheGameBuffer) {
  dxtest::UseFakeDesktop(true, 4 * kW, 4 * kH);
  GameDisplay.SetScaledFullScreen(true, false);
  ASSERT_NE(GameDisplay.GameBuffer, -1);
  DxSetRenderTarget(-2);
  DxDrawRect(0, 0, 4 * kW, 4 * kH, 0xFFFFFFFFu, 1);
  DxSetRenderTarget(GameDisplay.GameBuffer);
  DxDrawRect(0, 0, kW, kH, 0xFF102040u, 1);
  DxDrawRect(10, 8, 30, 20, 0xFFE08020u, 1);
  Run("shot.png");
  EXPECT_EQ(DxGetRenderTarget(), GameDisplay.GameBuffer) << "the game's target stays selected";
  GameDisplay.SetScaledFullScreen(false, false);
  dxtest::UseFakeDesktop(false);
  const std::string bytes = ReadAll(folder_ / "shot.png");
  const int soft = DxLoadSoftImage(bytes.data(), bytes.size());
  ASSERT_GE(soft, 0);
  int w = 0, h = 0;
  DxGetSoftImageSize(soft, &w, &h);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  struct Probe {
    int x, y;
    uint32_t rgb;
  };
  for (const Probe p : {Probe{2, 2, 0x102040u}, Probe{20, 14, 0xE08020u}, Probe{60, 44, 0x102040u}}) {
    int r = 0, g = 0, b = 0, a = 0;
    DxGetSoftImagePixel(soft, p.x, p.y, &r, &g, &b, &a);
    EXPECT_EQ(uint32_t(r << 16 | g << 8 | b), p.rgb) << p.x << "," << p.y;
  }
  DxDeleteSoftImage(soft);
}

}  // namespace

// The screen's tone, flash, captures, transitions, mask layer and mouse confinement, in
// pixels on the headless kit.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/game_state_fixture.h"
#include "display/display_state.h"
#include "display/event_screen_seams.h"
#include "display/scene_requests.h"
#include "display/screen.h"
#include "display/screen_mask.h"
#include "display/screen_sound_effects.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/save_buffer.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "scene/map_scene_seams.h"
#include "sound_input/game_ini_settings.h"
#include "support/headless_kit.h"

namespace {

// The kit is started at 64 x 48 for the whole suite, and SetUp sets the game's screen size to the
// same, so full-screen fills and images cover exactly the readable area.
constexpr int kW = 64, kH = 48;

struct Rgb {
  int r, g, b;
};

// Unpacks DxGetPixel's value with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, read
// from the current render target.
Rgb Pixel(int x, int y) {
  const uint32_t p = DxGetPixel(x, y);
  return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}

// A slack of 2 on each channel absorbs rounding in blends: for example 200 * 155 / 255 is 121.6,
// and the screen may hold 121 or 122.
void ExpectNear(Rgb got, Rgb want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 2) << what;
  EXPECT_NEAR(got.g, want.g, 2) << what;
  EXPECT_NEAR(got.b, want.b, 2) << what;
}

// A w x h image; colourAt gives each pixel.
template <typename F>
int MakeImage(int w, int h, F colourAt) {
  // Builds the image pixel by pixel on a soft image at full alpha, then turns it into a drawable
  // handle and drops the soft one; the caller owns the returned handle and closes it with
  // DxCloseHandle.
  const int soft = DxCreateSoftImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = colourAt(x, y);
      DxSetSoftImagePixel(soft, x, y, c.r, c.g, c.b, 255);
    }
  const int image = DxCreateImageFromSoftImage(soft);
  DxDeleteSoftImage(soft);
  return image;
}

void FillScreen(Rgb c) {
  // Plain blend and a white tint first, so a tint or blend mode left by an earlier step cannot
  // colour the fill.
  DxSetBlendMode(0, 255);
  DxSetDrawTint(255, 255, 255);
  DxDrawRect(0, 0, kW, kH, DxPackColor(c.r, c.g, c.b), 1);
}

// Each test gets a fresh scratch folder as the game folder, with a Data folder inside where tests
// write the images the game loads by name.
class ScreenEffectsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(kW, kH); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    testsupport::ResetWorld();
    folder_ = testsupport::MakeScratchFolder("screen");
    GameFolder = folder_.string() + "/";
    std::filesystem::create_directories(folder_ / "Data");
    ScreenWidth = kW;
    ScreenHeight = kH;
    // Fills and pixel reads in every test start on the same render target.
    DxSetRenderTarget(-1);
  }
  void TearDown() override {
    // The mask is switched off and the screen buffers released before the world is reset and the
    // folder removed, so nothing of one test reaches the next.
    DxEnableMask(0);
    Screen.ReleaseBuffers();
    ResetGameState();
    GameFolder.clear();
    testsupport::RemoveScratchFolder(folder_);
  }
  std::filesystem::path folder_;
};

TEST_F(ScreenEffectsTest, ToneMovesOverItsFramesAndTintsThenLightens) {
  ScreenTone& rec = Screen.tone;
  rec.ToneStart = {0, 0, 0};
  rec.ToneTarget = {-100, 50, 0};
  // With frames left equal to frames total at 1, the first update keeps the start and the second
  // lands on the target, counting frames left down to -1.
  rec.ToneFramesLeft = rec.ToneFramesTotal = 1;  // a change over 0 frames
  UpdateScreenSoundEffects(rec, Screen.mapEffects, Screen.captures);
  EXPECT_EQ(rec.ToneCurrent, (ToneRgb{0, 0, 0})) << "the first update keeps the start";
  UpdateScreenSoundEffects(rec, Screen.mapEffects, Screen.captures);
  EXPECT_EQ(rec.ToneCurrent, (ToneRgb{-100, 50, 0}));
  EXPECT_EQ(rec.ToneFramesLeft, -1);

  const int grey = MakeImage(kW, kH, [](int, int) { return Rgb{200, 200, 200}; });
  FillScreen({0, 0, 0});
  int tint[3] = {};
  // Only the negative parts of the tone become the tint: red -100 gives 255 - 100 = 155, while
  // green 50 and blue 0 stay at 255.
  ApplyScreenSoundTone(rec, false, false, tint);
  EXPECT_EQ(tint[0], 155);
  EXPECT_EQ(tint[1], 255);
  EXPECT_EQ(tint[2], 255);
  DxDrawImage(0, 0, grey, 0);
  ExpectNear(Pixel(5, 5), {200 * 155 / 255, 200, 200}, "tinted");
  // The positive part is added afterwards over the drawn image: green 200 + 50 = 250, and red
  // keeps its tinted 121.
  ApplyScreenSoundTone(rec, true, false);
  DxSetBlendMode(0, 255);
  ExpectNear(Pixel(5, 5), {121, 250, 200}, "then the lightening rectangle adds (0, 50, 0)");
  ApplyScreenSoundTone(rec, false, true);
  DxCloseHandle(grey);

  rec.ToneCurrent = {10, 10, 10};
  int untouched[3] = {-1, -1, -1};
  ApplyScreenSoundTone(rec, false, false, untouched);
  EXPECT_EQ(untouched[0], -1) << "a tone above 0 everywhere sets no tint";
}

TEST_F(ScreenEffectsTest, FlashFadesWithItsFramesLeft) {
  ScreenTone& rec = Screen.tone;
  // A red of 510 shows no brighter than 255: all three channels come out at 8.
  rec.FlashColour = {510, 255, 255};
  rec.FlashFramesLeft = 1;
  rec.FlashFramesTotal = 31;
  FillScreen({0, 0, 0});
  // The flash's alpha is 255 * frames left / frames total, here 255 / 31, about 8 over black.
  DrawScreenSoundFlash(rec);
  ExpectNear(Pixel(3, 3), {8, 8, 8}, "alpha 255 x 1 / 31");
  UpdateScreenSoundEffects(rec, Screen.mapEffects, Screen.captures);
  FillScreen({0, 0, 0});
  DrawScreenSoundFlash(rec);
  ExpectNear(Pixel(3, 3), {0, 0, 0}, "no frames left: nothing");
}

TEST_F(ScreenEffectsTest, TheMapCaptureIsTakenOncePerFrame) {
  ScreenCaptures& rec = Screen.captures;
  FillScreen({10, 20, 30});
  // The return value is 1 when a capture is taken and 0 when none is; with no capture yet this
  // frame the first call takes one.
  EXPECT_EQ(CaptureScreenSoundImage(rec, 1), 1) << "no capture yet";
  rec.RequestMapCapture();
  EXPECT_EQ(CaptureScreenSoundImage(rec, 1), 0) << "already taken in this frame";
  // The frame's update clears the taken-this-frame state, so the pending request is served by the
  // next call and then used up.
  UpdateScreenSoundEffects(Screen.tone, Screen.mapEffects, rec);
  EXPECT_EQ(CaptureScreenSoundImage(rec, 1), 1);
  EXPECT_EQ(CaptureScreenSoundImage(rec, 1), 0) << "the request is used up";
  int w = 0, h = 0;
  ASSERT_EQ(DxGetImageSize(rec.handles.MapCaptureImage, &w, &h), 0);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(CaptureScreenSoundImage(rec, 99), 0);
  EXPECT_EQ(DxGetImageSize(rec.handles.MapCaptureImage, &w, &h), 0) << "made again from the soft image";
}

TEST_F(ScreenEffectsTest, BuffersAreAWholeMultipleOfTheScale) {
  // The buffer width is rounded down to a whole multiple of the scale: 642 is already a multiple
  // of 2, while at 4 it becomes 160 * 4 = 640.
  for (auto [scale, width] : {std::pair{2, 642}, std::pair{4, 640}}) {
    ScreenWidth = 642;
    ScreenScale = scale;
    Screen.CreateBuffers();
    int w = 0, h = 0;
    ASSERT_EQ(DxGetImageSize(Screen.PreviousScreenImage, &w, &h), 0);
    EXPECT_EQ(w, width) << scale;
    ASSERT_EQ(DxGetImageSize(Screen.FrozenScreenImage, &w, &h), 0);
    EXPECT_EQ(w, width) << scale;
  }
  // The scale is a global: it is put back to 1 for the tests that follow.
  ScreenScale = 1;
}

// The return to the title resets the play state: the screen buffers and the rule image go
// back to the kit, not only out of the record (each return would keep two screens more).
TEST_F(ScreenEffectsTest, TheResetReleasesTheScreensImages) {
  const int before = DxGetImageCount();
  Screen.CreateBuffers();
  Screen.TransitionRuleImage = MakeImage(4, 4, [](int, int) { return Rgb{0, 0, 0}; });
  // The two screen buffers plus the rule image make three images more in the kit's count.
  ASSERT_EQ(DxGetImageCount(), before + 3);
  ResetGameState(/*playOnly=*/true);
  EXPECT_EQ(Screen.PreviousScreenImage, 0);
  EXPECT_EQ(DxGetImageCount(), before);
}

// One drawn frame of a running transition over a new screen of colour c.
Rgb TransitionFrame(Rgb c, int x, int y) {
  // The new screen is drawn first and the transition over it, so the pixel shows how much of the
  // old screen is left.
  FillScreen(c);
  Screen.DrawTransition();
  return Pixel(x, y);
}

TEST_F(ScreenEffectsTest, APlainFadeLetsTheOldScreenGo) {
  Screen.CreateBuffers();
  // Rule number -1 asks for the plain fade: no image path is kept.
  Screen.SetTransition(-1, 20, false);
  EXPECT_TRUE(Screen.TransitionImagePath.empty());
  EXPECT_EQ(Screen.TransitionPlainFade, 1);
  FillScreen({255, 0, 0});
  // PrepareTransition keeps the red screen as the old one before the transition starts.
  Screen.PrepareTransition();
  Screen.StartTransition();
  // The old screen's alpha is 255 * frames left / 20: full at the start, about 127 after ten
  // updates, so red 127 and blue 128 halfway.
  ExpectNear(TransitionFrame({0, 0, 255}, 4, 4), {255, 0, 0}, "alpha 255 x 20 / 20");
  for (int i = 0; i < 10; ++i) Screen.UpdateTransition();
  ExpectNear(TransitionFrame({0, 0, 255}, 4, 4), {127, 0, 128}, "halfway");
  for (int i = 0; i < 10; ++i) Screen.UpdateTransition();
  ExpectNear(TransitionFrame({0, 0, 255}, 4, 4), {0, 0, 255}, "alpha 0");
  EXPECT_EQ(Screen.TransitionRunning, 1);
  Screen.UpdateTransition();
  TransitionFrame({0, 0, 255}, 4, 4);
  EXPECT_EQ(Screen.TransitionRunning, 0) << "below 0 frames the next drawn frame ends it";
}

TEST_F(ScreenEffectsTest, ARuleTransitionChangesTheDarkPartsFirst) {
  // The rule: dark on the left half, bright on the right.
  const int rule = MakeImage(kW / 2, kH / 2, [](int x, int) { return x < kW / 4 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; });
  Screen.CreateBuffers();
  FillScreen({255, 0, 0});
  Screen.PrepareTransition();
  // The rule and the frame count are set on the record directly, after the old screen was
  // prepared.
  Screen.TransitionRuleImage = rule;
  Screen.TransitionPlainFade = 0;
  Screen.TransitionFrames = 20;
  Screen.StartTransition();
  ExpectNear(TransitionFrame({0, 0, 255}, kW - 4, 4), {255, 0, 0}, "at the start the old screen where bright");
  for (int i = 0; i < 10; ++i) Screen.UpdateTransition();
  ExpectNear(TransitionFrame({0, 0, 255}, 4, 4), {0, 0, 255}, "midway the dark part shows the new screen");
  ExpectNear(Pixel(kW - 4, kH - 4), {255, 0, 0}, "and the bright part the old one");
}

// The spot stamped at (10, 10) covers screen pixels 14 to 21; (17, 17) lies inside it, (12, 12) on
// its bright ring and (40, 30) outside the stamp where the fill of 1 blocks.
TEST_F(ScreenEffectsTest, AMaskedPictureShowsOnlyInTheSpot) {
  // The spot: dark 8 x 8 in a bright 16 x 16 image, stamped in mode 0 into a full mask.
  const int spot = MakeImage(16, 16, [](int x, int y) {
    return x >= 4 && x < 12 && y >= 4 && y < 12 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  });
  ASSERT_EQ(DxCreateMaskLayer(), 0);
  DxFillMask(1);
  ASSERT_EQ(DxDrawMaskImage(10, 10, spot, 0), 0);
  struct Case {
    const char* what;
    int mode;
    Rgb background, picture, inSpot;
  } cases[] = {
      {"additive", 2, {0, 0, 100}, {0, 100, 0}, {0, 100, 100}},
      {"alpha", 1, {0, 0, 200}, {255, 0, 0}, {255, 0, 0}},
      {"subtractive", 3, {200, 200, 200}, {100, 0, 0}, {100, 200, 200}},
  };
  for (const Case& c : cases) {
    const int picture = MakeImage(kW, kH, [&c](int, int) { return c.picture; });
    FillScreen(c.background);
    DxEnableMask(1);
    DxSetBlendMode(c.mode, 255);
    DxDrawImage(0, 0, picture, 1);
    DxEnableMask(0);
    DxSetBlendMode(0, 255);
    ExpectNear(Pixel(17, 17), c.inSpot, c.what);
    ExpectNear(Pixel(12, 12), c.background, c.what);
    ExpectNear(Pixel(40, 30), c.background, c.what);
    DxCloseHandle(picture);
  }
  // Mode 1 writes the image's bright pixels: the ring closes, the spot stays open.
  DxFillMask(0);
  // The mask is cleared to 0 first, so only the ring written by this stamp blocks.
  DxDrawMaskImage(10, 10, spot, 1);
  const int red = MakeImage(kW, kH, [](int, int) { return Rgb{255, 0, 0}; });
  FillScreen({0, 0, 0});
  DxEnableMask(1);
  DxSetBlendMode(1, 255);
  DxDrawImage(0, 0, red, 1);
  DxEnableMask(0);
  DxSetBlendMode(0, 255);
  ExpectNear(Pixel(11, 11), {0, 0, 0}, "the ring blocks");
  ExpectNear(Pixel(17, 17), {255, 0, 0}, "the spot lets through");
  ExpectNear(Pixel(40, 40), {255, 0, 0}, "outside the stamp the mask stays 0");
  DxCloseHandle(red);
  DxCloseHandle(spot);
  DxDeleteMaskLayer();
}

class ScreenMaskLogTest : public ScreenEffectsTest {
 protected:
  // The written image is blank: only its size matters, as it sets where a centred draw lands.
  void WriteImage(const std::string& name, int w, int h) {
    const int soft = DxCreateSoftImage(w, h);
    ASSERT_EQ(DxSaveSoftImagePng((folder_ / "Data" / name).string(), soft), 0);
    DxDeleteSoftImage(soft);
  }
};

TEST_F(ScreenMaskLogTest, TheLogKeepsWhatRebuildsTheMask) {
  WriteImage("spot.png", 100, 60);
  ScreenMask.Fill(1);
  // A centred draw of the 100 x 60 image at (320, 240) is logged at its top-left corner: 320 - 50
  // = 270, 240 - 30 = 210.
  ScreenMask.DrawImage(320, 240, 0, 1, "spot.png");
  ScreenMask.DrawImage(-20000, 5, 1, 0, "spot.png");
  ScreenMask.DrawImage(1, 1, 2, 0, "spot.png");
  ASSERT_EQ(ScreenMask.MaskLog.size(), 3u) << "the fill and two draws; mode 2 draws and logs nothing";
  EXPECT_EQ(ScreenMask.MaskLog[0], (MaskLogEntry{-9999, -1, 1}));
  EXPECT_EQ(ScreenMask.MaskLog[1], (MaskLogEntry{270, 210, 0})) << "centred";
  EXPECT_EQ(ScreenMask.MaskLog[2], (MaskLogEntry{-9998, 5, 1})) << "never read back as a fill";
  EXPECT_EQ(ScreenMask.MaskLogNames[1], "spot.png");

  // Saved and replayed into a fresh mask: the same log.
  SaveBuffer.Reset();
  // The count-only pass measures the save's size into position; the second pass writes into a
  // buffer of exactly that size.
  SaveBuffer.countOnly = true;
  ScreenMask.WriteToSave();
  std::vector<uint8_t> bytes(SaveBuffer.position);
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  ScreenMask.WriteToSave();
  const std::vector<MaskLogEntry> saved = ScreenMask.MaskLog;
  ScreenMask.ReleaseAll();
  ASSERT_EQ(ScreenMask.MaskLog.size(), 1u) << "a release logs the clearing fill";
  // The format version and the text flag are set before the read, so the bytes are read as the
  // current format wrote them.
  SaveFormatVersion = kCurrentSaveFormatVersion;
  SaveTextIsUtf8 = 1;
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  ASSERT_TRUE(ScreenMask.ReadFromSave(true));
  EXPECT_EQ(ScreenMask.MaskLog, saved);
  EXPECT_EQ(ScreenMask.MaskLoggingOn, 1);
  EXPECT_EQ(ScreenMask.MaskImageCache.count("spot.png"), 1u) << "the replay loaded the image";

  // A snapshot read leaves the live log; an empty log replays nothing.
  uint8_t empty[4] = {0, 0, 0, 0};
  SaveBuffer.Reset();
  SaveBuffer.Attach(empty, sizeof empty);
  // With false the read is a snapshot: the bytes are consumed but the live log stays as it was.
  ASSERT_TRUE(ScreenMask.ReadFromSave(false));
  EXPECT_EQ(ScreenMask.MaskLog, saved);
  SaveBuffer.Reset();
  SaveBuffer.Attach(empty, sizeof empty);
  ASSERT_TRUE(ScreenMask.ReadFromSave(true));
  EXPECT_TRUE(ScreenMask.MaskLog.empty()) << "the log as read; nothing replayed";
  EXPECT_EQ(ScreenMask.MaskLayerCreated, 1) << "the mask stays as it was";
  // A count past the bytes left is refused before the log is sized.
  uint8_t huge[4] = {0xff, 0xff, 0xff, 0x7f};
  SaveBuffer.Reset();
  SaveBuffer.Attach(huge, sizeof huge);
  // The read fails and marks the buffer as overrun rather than growing the log to the count.
  EXPECT_FALSE(ScreenMask.ReadFromSave(true));
  EXPECT_TRUE(SaveBuffer.overrun);
  SaveBuffer.Reset();
  // The buffer is reset first so the later fill does not write into the refused bytes.
  ScreenMask.Fill(0);
  EXPECT_EQ(ScreenMask.MaskLog.size(), 1u) << "a later fill leaves one entry";
}

// Filled by the presentBox hook and cleared before each case, so each case sees only its own
// reports.
std::vector<std::string> g_reports;  // message and detail of each report

// The mask's and the transition's reports come in the game's language: in English no
// Japanese is left.
TEST_F(ScreenMaskLogTest, MaskAndTransitionReportsComeInEnglishInAnEnglishGame) {
  // Language 1 is the English game; the hook that drops reports always answers false, so every
  // report reaches presentBox, whose third text is left out of the recorded string.
  SystemLanguage = 1;
  SceneNumber = 1;
  ReportHooks.reportsDropped = [](bool) { return false; };
  ReportHooks.presentBox = [](const std::string& m, const std::string& d, const std::string&) {
    g_reports.push_back(m + "\n" + d);
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* report;
  } cases[] = {
      {"mask from a parent folder", [] { ScreenMask.DrawImage(0, 0, 0, 0, "../../spot.png"); },
       "Files in a parent folder (../) cannot be accessed.\n../../spot.png"},
      {"missing mask image", [] { ScreenMask.DrawImage(0, 0, 0, 0, "gone.png"); },
       "* LoadGraphic error: The following file was not found\n"
       "  * If you continue playing, the game may be forced to close\ngone.png"},
      {"transition from a parent folder",
       [] {
         Screen.TransitionImagePath = "../../rule.png";
         Screen.SetTransition(-2, 0, false);
       },
       "Files in a parent folder (../) cannot be accessed.\n../../rule.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_reports.clear();
    c.act();
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], c.report);
  }
}

TEST_F(ScreenEffectsTest, TheMouseIsConfinedOnlyWhenEverythingAllowsIt) {
  struct Case {
    int option, stored, windowMode, allowed;
    bool confined;
  } cases[] = {{5, 1, 1, 1, true}, {-1, 1, 1, 0, false}, {-1, 1, 0, 1, false}, {-7, 0, 1, 1, false}};
  for (const Case& c : cases) {
    GameIni.WindowModeFlag = c.windowMode;
    Screen.MouseClipAllowed = c.allowed;
    Screen.ClipMouse(c.option);
    EXPECT_EQ(Screen.MouseClipOption, c.stored) << c.option;
    int w = 0, h = 0;
    EXPECT_EQ(DxGetMouseConfine(&w, &h) == 1, c.confined) << c.option << " " << c.allowed;
    if (c.confined) {
      EXPECT_EQ(w, kW);
      EXPECT_EQ(h, kH);
    }
  }
  // The last case's option is not left in force for the following tests.
  Screen.ClipMouse(0);
}

// The freeze command keeps the screen drawn so far; the map scene shows that image until
// the unfreeze.
TEST_F(ScreenEffectsTest, FreezingKeepsTheScreenItShows) {
  FillScreen({20, 40, 220});
  // The freeze keeps the blue screen already drawn, so the black fill after it does not reach the
  // kept image.
  SetMapDrawingFrozen(true);
  EXPECT_TRUE(MapDrawingFrozen());
  FillScreen({0, 0, 0});
  ASSERT_GT(FrozenMapImage(), 0);
  DxSetBlendMode(0, 255);
  DxDrawImage(0, 0, FrozenMapImage(), 1);
  ExpectNear(Pixel(kW / 2, kH / 2), {20, 40, 220}, "the kept screen");
  SetMapDrawingFrozen(false);
  EXPECT_FALSE(MapDrawingFrozen());
}

}  // namespace

namespace {

TEST(DisplayFit, TheGameKeepsItsShapeOnTheMonitor) {
  // At 640 x 480 on 1920 x 1080 the scale is 1080 / 480 = 2.25, so the image is 1440 wide with
  // bars of (1920 - 1440) / 2 = 240; on 1280 x 1024 the scale is 2, the height 960 and the bands
  // 32.
  EXPECT_EQ(FitGameToMonitor(640, 480, 1920, 1080), (MonitorFit{240, 0, 1680, 1080})) << "side bars of 240";
  EXPECT_EQ(FitGameToMonitor(640, 480, 1280, 1024), (MonitorFit{0, 32, 1280, 992})) << "bands of 32";
  struct Case {
    int mx, my, gx, gy;
  } cases[] = {{240, 0, 0, 0}, {1679, 1079, 639, 479}};
  for (const Case& c : cases) {
    int x = c.mx, y = c.my;
    MonitorPointToGame(640, 480, 1920, 1080, &x, &y);
    EXPECT_EQ(x, c.gx);
    EXPECT_EQ(y, c.gy);
  }
  int x = 100, y = 0;
  // A point in the left bar maps to a negative x: (100 - 240) / 2.25 is about -62.
  MonitorPointToGame(640, 480, 1920, 1080, &x, &y);
  EXPECT_LT(x, 0) << "over a bar";
}

}  // namespace

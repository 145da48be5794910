// The variable-plus command's game, screen and process readings (category 3) and picture
// readings (category 4), and the screen pixel of the last drawn frame, read headless.
#include <gtest/gtest.h>

#include "display/display_state.h"
#include "display/screen.h"
#include "gamedata/basic_settings.h"
#include "gamedata/frame_state.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "interpreter/command_families.h"
#include "interpreter/commands_variable_plus.h"
#include "map/map_transfer.h"
#include "map/map_units.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "sound_input/input.h"
#include "support/event_world.h"
#include "support/headless_kit.h"

namespace {

using variable_plus::OtherInfo;
using variable_plus::PictureInfo;

class VariablePlusInfoTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    // A 32-pixel chip on a 10 x 8 tile map puts tile (1, 1) at screen pixels 32 to 63. The mouse
    // tests below rely on that.
    ChipSize = 32;
    GameMap.mapWidth = 10;
    GameMap.mapHeight = 8;
    // Input is cleared here because several tests set mouse and pad fields that would otherwise
    // carry over.
    InputState = InputStateRecord{};
  }
  // The frame clock and the picture list are globals, so they are reset after each test. Otherwise
  // measured times and shown pictures would reach the next test.
  void TearDown() override {
    FrameClock = FrameClockRecord{};
    GamePictures.Clear(false);
    EventWorldTest::TearDown();
  }
  // Opacity is set to 100 + id so that an item-5 reading names its picture: 107 can only come from
  // picture 7.
  static void ShowPictures(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
      Game_Picture& p = GamePictures.pictures.emplace_back();
      p.id = id;
      p.opacity = 100 + id;
      p.notReady = false;
    }
    // The index is rebuilt once, after every picture is appended, so that lookups by id cover the
    // whole list.
    GamePictures.RebuildIndex();
  }
  Game_EventInterpreter in_;
};

// With nothing playing, kind 1 rests at -1 and kinds 2 to 5 at 0.
TEST_F(VariablePlusInfoTest, NoMusicPlaying) {
  EXPECT_EQ(OtherInfo(in_, 1), -1);
  EXPECT_EQ(OtherInfo(in_, 3), 0);
  EXPECT_EQ(OtherInfo(in_, 5), 0);
  EXPECT_EQ(OtherInfo(in_, 2), 0) << "no BGS on the channel";
  EXPECT_EQ(OtherInfo(in_, 4), 0);
}

TEST_F(VariablePlusInfoTest, MouseButtonOverAClick) {
  struct Frame {
    uint8_t held, pressed;
    int32_t want;
  };
  // Held and pressed together answer 2, held alone answers 1, and neither answers 0. A click in
  // its first frame is therefore told apart from a button kept down.
  for (const Frame& f : {Frame{1, 1, 2}, Frame{1, 0, 1}, Frame{0, 0, 0}}) {
    InputState.MouseLeft = f.held;
    InputState.MouseLeftPressed = f.pressed;
    EXPECT_EQ(OtherInfo(in_, 7), f.want);
  }
}

// Kinds 18 and 19 follow the deepest running interpreter, not the root. An idle root answers -1
// for both.
TEST_F(VariablePlusInfoTest, DeepestRunningEvent) {
  GameCommonEvents.SetCount(13);
  SetCommon(12, testsupport::Commands().Add({0}).List());
  EXPECT_EQ(OtherInfo(in_, 18), -1) << "the root is idle";
  EXPECT_EQ(OtherInfo(in_, 19), -1);
  Game_EventInterpreter& root = RootInterpreter();
  root.ownCommands = testsupport::Commands().Add({0}).Add({0}).List();
  root.Start(root.ownCommands, 5, -1, -1, 0);
  root.line = 1;
  EXPECT_EQ(OtherInfo(in_, 18), 5);
  EXPECT_EQ(OtherInfo(in_, 19), 1);
  root.CallChild().StartCommonEvent(12, 5, -1);
  EXPECT_EQ(OtherInfo(in_, 18), 500012);
  EXPECT_EQ(OtherInfo(in_, 19), 0);
  // Resetting the root ends the child chain so that no interpreter keeps running after the test.
  root.Reset(true);
}

TEST_F(VariablePlusInfoTest, LanguageNumberByItsRemainder) {
  struct Case {
    int8_t byte;
    int32_t want;
  };
  // Bytes 0, 2 and 105 give 1, 6 and 2. Bytes 7, -3 and 110 fall outside every accepted value and
  // give 0.
  for (const Case& c : {Case{0, 1}, Case{2, 6}, Case{105, 2}, Case{7, 0}, Case{-3, 0}, Case{110, 0}}) {
    *GameBasicSettings.byteFields[17] = c.byte;
    // int{c.byte} prints the int8_t as a number rather than as a character.
    EXPECT_EQ(OtherInfo(in_, 24), c.want) << int{c.byte};
  }
}

// Only positivity is checked, since memory sizes differ from machine to machine.
TEST_F(VariablePlusInfoTest, ProcessAndSystemMemory) {
  EXPECT_GT(OtherInfo(in_, 22), 0);
  EXPECT_GT(OtherInfo(in_, 23), 0);
}

TEST_F(VariablePlusInfoTest, MapEventUnderTheMouse) {
  Game_Event& e = AddEvent(3, testsupport::Commands().List(), 0, 2, 2);
  // The event's real position 128 places it on tile (1, 1).
  e.realX = e.realY = 128;  // tile (1, 1): pixels 32 to 63
  e.tallCollision = false;
  // Byte 1 of the extra settings (here 1) is the contact width that kind 30 adds around the event.
  e.page.extraSettings = {0, 1, 0};
  InputState.MouseX = 40;
  InputState.MouseY = 50;
  // The mouse at (40, 50) lies inside tile (1, 1), so kind 13 finds event 3.
  EXPECT_EQ(OtherInfo(in_, 13), 3);
  InputState.MouseX = 20;
  // At x 20 the mouse is left of pixel 32, so kind 13 misses. Kind 30 still hits because it is
  // widened.
  EXPECT_EQ(OtherInfo(in_, 13), -1);
  EXPECT_EQ(OtherInfo(in_, 30), 3) << "widened by the contact width";
  GameMap.zoomPercent = 0;
  EXPECT_EQ(OtherInfo(in_, 30), -1) << "zoom 0";
  // The version change makes kind 30 ignore the zoom of 0 that made it miss just above.
  GameDataVersion = 339;
  EXPECT_EQ(OtherInfo(in_, 30), 3) << "older game data ignores the zoom";
  // A map width of 0 counts as no map, and kind 13 answers -1.
  GameMap.mapWidth = 0;
  EXPECT_EQ(OtherInfo(in_, 13), -1) << "no map";
}

TEST_F(VariablePlusInfoTest, MapPadAndTimings) {
  GameMap.mapId = 4;
  EXPECT_EQ(OtherInfo(in_, 0), 4);
  // While a transfer is pending, kind 0 answers the destination map (9), not the current map (4).
  MapTransfer.pending = true;
  MapTransfer.mapId = 9;
  EXPECT_EQ(OtherInfo(in_, 0), 9);
  // The transfer request is cleared here so that later tests see no pending move.
  MapTransfer = MapTransferRequest{};

  InputState.PadBits = 1u << 5;                // pad button 2
  InputState.Keyboard[DX_KEY_Z] = 1;           // keyboard button 1
  InputState.Keyboard[DX_KEY_LEFT] = 1;
  // The pad bit and the two keys merge into one mask: bit 5 from the pad, bits 4 and 1 from the
  // keys.
  EXPECT_EQ(OtherInfo(in_, 27), (1 << 5) | (1 << 4) | (1 << 1));

  EXPECT_EQ(OtherInfo(in_, 34), 0) << "nothing measured yet";
  FrameClock.updateTimesUs = {1, 12345, 2, 3, 4};  // the last finished update is the second
  FrameClock.drawTimeUs = 999;
  // 12345 microseconds reads as 123 and a draw of 999 reads as 9, so both timings are in hundreds
  // of microseconds with the remainder dropped.
  EXPECT_EQ(OtherInfo(in_, 34), 123);
  EXPECT_EQ(OtherInfo(in_, 35), 9);
  EXPECT_EQ(OtherInfo(in_, 36), 0) << "an unknown kind";
}

TEST_F(VariablePlusInfoTest, NeighbouringPictureIds) {
  // Pictures 3, 7 and 10 are shown, with gaps between them.
  ShowPictures({3, 7, 10});
  struct Case {
    int32_t id, item, want;
  };
  // Item 36 gives the nearest shown id at or below the id (8 gives 7, 11 gives 10). Item 37 gives
  // the nearest at or above (8 gives 10, 2 gives 3); 11 has nothing above it and answers itself.
  // Item 5 reads the opacity, or -1 if the picture is not shown. Item 9 answers 1 for a shown
  // picture and 0 otherwise.
  const Case cases[] = {
      {7, 36, 3}, {3, 36, 3}, {8, 36, 7}, {11, 36, 10},
      {7, 37, 10}, {10, 37, 10}, {8, 37, 10}, {11, 37, 11}, {2, 37, 3},
      {7, 5, 107}, {7, 9, 1}, {8, 9, 0}, {8, 5, -1}, {11, 5, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureInfo(c.id, c.item), c.want) << c.id << " item " << c.item;
}

TEST_F(VariablePlusInfoTest, NoPicturesAndErasedPictures) {
  // With no pictures at all, items 36 and 37 hand back the id itself.
  EXPECT_EQ(PictureInfo(4, 9), 0);
  EXPECT_EQ(PictureInfo(4, 5), -1);
  EXPECT_EQ(PictureInfo(4, 36), 4);
  EXPECT_EQ(PictureInfo(4, 37), 4);
  ShowPictures({4});
  GamePictures.pictures[0].erased = true;
  // Under version 339 an erased picture still reads its opacity (104), yet item 9 calls it not
  // shown. From 340 on, its opacity reads -1.
  GameDataVersion = 339;
  EXPECT_EQ(PictureInfo(4, 5), 104);
  EXPECT_EQ(PictureInfo(4, 9), 0);
  GameDataVersion = 340;
  EXPECT_EQ(PictureInfo(4, 5), -1);
  EXPECT_EQ(PictureInfo(4, 9), 0);
}

// ---- The screen pixel, headless --------------------------------------------------------

constexpr int kW = 64, kH = 48;

// The headless kit starts once per suite at 64 x 48. Every test repaints screen 0 with a dark blue
// ground and one orange rectangle.
class VariablePlusPixelTest : public VariablePlusInfoTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(kW, kH); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    VariablePlusInfoTest::SetUp();
    ScreenWidth = kW;
    ScreenHeight = kH;
    ScreenScale = 1;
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
    // The screen is selected again before the extra target is deleted, so that the deleted target
    // is not the one still selected.
    DxDeleteImage(other_);
    VariablePlusInfoTest::TearDown();
  }
  // Kinds 158, 159 and 160 read the red, green and blue bytes of the pixel. For 0xFFE08020 that
  // gives 0xE0, 0x80 and 0x20.
  static int32_t Channel(int x, int y, int k) { return variable_plus::PositionInfo(x, y, k, false); }
  int other_ = 0;
};

TEST_F(VariablePlusPixelTest, ReadsTheLastDrawnFrame) {
  EXPECT_EQ(Channel(12, 10, 158), 0xE0);
  EXPECT_EQ(Channel(12, 10, 159), 0x80);
  EXPECT_EQ(Channel(12, 10, 160), 0x20);
  // Point (40, 30) is outside the rectangle, so it shows the background's blue byte, 0x40.
  EXPECT_EQ(Channel(40, 30, 160), 0x40);
  EXPECT_EQ(Channel(-1, 0, 158), 0) << "outside the screen";
  EXPECT_EQ(Channel(kW, 0, 158), 0);
  // Reading the pixel leaves the game's selected target in place, and that target's own pixels
  // stay green.
  EXPECT_EQ(DxGetRenderTarget(), other_) << "the selected target stays";
  EXPECT_EQ(DxGetPixel(1, 1) & 0xFFFFFFu, 0x00FF00u);

  // In the scaled full screen the game draws into its buffer.
  const int buffer = DxMakeScreen(kW, kH, 0);
  ASSERT_GT(buffer, 0);
  DxSetRenderTarget(buffer);
  DxDrawRect(0, 0, kW, kH, 0xFF0A0B0Cu, 1);
  DxSetRenderTarget(other_);
  // With a game buffer set, the reading takes the buffer's pixels (0x0A, 0x0C) instead of the
  // screen's.
  GameDisplay.GameBuffer = buffer;
  EXPECT_EQ(Channel(12, 10, 158), 0x0A);
  EXPECT_EQ(Channel(12, 10, 160), 0x0C);
  // The buffer is unset before it is deleted, so that later readings fall back to the screen.
  GameDisplay.GameBuffer = -1;
  DxDeleteImage(buffer);
}

}  // namespace

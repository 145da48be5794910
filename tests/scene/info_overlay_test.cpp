// The information overlay on the manual clock: the scale notice counts 3, 2, 1 in the
// title and holds the frame, the title is set only when its text changes, the update-time
// bar and the replay clock, and the debug data panel while F8 is held in test play.
#include "scene/info_overlay.h"

#include <SDL.h>

#include <string>

#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/replay.h"
#include "gamedata/screen_sound.h"
#include "messages/message_table.h"
#include "sound_input/input.h"
#include "text/text_fixture.h"

namespace {

class InfoOverlay : public TextKitTest {
 protected:
  void SetUp() override {
    TextKitTest::SetUp();
    dxtest::UseManualClock(true, 5000);
    DxSetWindowScale(1.0);
    if (GameBasicSettings.GameTitle) *GameBasicSettings.GameTitle = "Game";
  }
  void TearDown() override {
    dxtest::UseManualClock(false);
    DxSetWindowScale(1.0);
    TextKitTest::TearDown();
  }
  static std::string Title() { return SDL_GetWindowTitle(static_cast<SDL_Window*>(DxGetMainWindow())); }
  // Marks the title, so that a later look shows whether the overlay set it again.
  static void MarkTitle() { SDL_SetWindowTitle(static_cast<SDL_Window*>(DxGetMainWindow()), "mark"); }
  // One scene pass with a drawn frame.
  static void Frame(int64_t advanceMs = 16) {
    dxtest::AdvanceClock(advanceMs);
    info_overlay::ResetCount();
    info_overlay::Draw();
  }
  static std::string Notice(int seconds) {
    return MessageF(L"画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで %d 秒]",
                    seconds);
  }
  static std::string PlainTitle() { return MessageF(L"%s%s 　%s　 F4:画面変更 / F8:情報変更", "Game", "", ""); }
};

TEST_F(InfoOverlay, TheScaleNoticeCountsDownAndHoldsTheFrame) {
  Frame();
  EXPECT_EQ(Title(), PlainTitle());
  DxSetWindowScale(2.0);
  LiveScreenSound.DrawnFps = 77;
  Frame(0);
  EXPECT_EQ(Title(), Notice(3));
  for (int s : {2, 1}) {
    Frame(1000);
    EXPECT_EQ(Title(), Notice(s));
    EXPECT_EQ(LiveScreenSound.DrawnFps, 77);  // nothing else of the overlay runs
  }
  Frame(1000);
  EXPECT_EQ(Title(), PlainTitle());
  MarkTitle();
  Frame(400);
  Frame(400);
  EXPECT_EQ(Title(), "mark");  // past the notice the title is left alone
}

TEST_F(InfoOverlay, ScaleOneOrF8EndTheNotice) {
  struct Case {
    const char* name;
    bool backToOne;
    int infoMode;
  };
  for (const Case c : {Case{"scale back to 1", true, 0}, Case{"F8 pressed", false, 1}}) {
    SCOPED_TRACE(c.name);
    DxSetWindowScale(1.0);
    SetInfoMode(0);
    Frame(5000);
    DxSetWindowScale(2.0);
    Frame();
    ASSERT_EQ(Title(), Notice(3));
    if (c.backToOne) DxSetWindowScale(1.0);
    SetInfoMode(c.infoMode);
    Frame();
    Frame();
    EXPECT_NE(Title(), Notice(3));
    EXPECT_NE(Title(), Notice(2));
  }
}

TEST_F(InfoOverlay, ThePlainTitleIsSetOncePerRequest) {
  SetInfoMode(kInfoModeRebuildTitle);
  Frame();
  EXPECT_EQ(InfoMode(), 0);
  MarkTitle();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Title(), "mark");
  SetInfoMode(kInfoModeRebuildTitle);
  Frame();
  EXPECT_EQ(Title(), PlainTitle());
}

TEST_F(InfoOverlay, TheRateLineOutsideTestPlayChangesOnlyWithItsValues) {
  TestPlayFlag = 0;
  LiveScreenSound.QualityMode = 0;
  SetInfoMode(1);
  Frame();
  EXPECT_NE(Title().find(GetMessageText(L"高スペック用/なめらか")), std::string::npos) << Title();
  MarkTitle();
  Frame();
  EXPECT_EQ(Title(), "mark");
  LiveScreenSound.QualityMode = 2;
  Frame();
  EXPECT_NE(Title().find(GetMessageText(L"低スペック用/ガクガク")), std::string::npos) << Title();
}

TEST_F(InfoOverlay, TheRateLineInTestPlayIsBuiltEveryFifthFrame) {
  TestPlayFlag = 1;
  SetInfoMode(kInfoModeRateLine);
  int sets = 0;
  for (int i = 0; i < 20; ++i) {
    MarkTitle();
    Frame(10);
    if (Title() != "mark") ++sets;
  }
  EXPECT_EQ(InfoMode(), 1);
  EXPECT_EQ(sets, 4);
}

TEST_F(InfoOverlay, TheSecondIsCountedOnSixtyFourBitTicks) {
  // The clock passes 2^31 ms (24.8 days) during the second.
  dxtest::UseManualClock(true, (int64_t{1} << 31) - 300);
  SetInfoMode(0);
  for (int i = 0; i < 30; ++i) Frame(20);
  Frame(500);  // the 31st frame closes the second
  EXPECT_EQ(LiveScreenSound.DrawnFps, 31);
}

TEST_F(InfoOverlay, OneDrawnFrameCountsOncePerPass) {
  SetInfoMode(0);
  Frame();
  for (int i = 0; i < 9; ++i) {
    dxtest::AdvanceClock(10);
    info_overlay::ResetCount();
    info_overlay::Draw();
    info_overlay::Draw();  // a second draw in the same pass is not a second frame
  }
  Frame(1000);  // the eleventh frame closes the second
  EXPECT_EQ(LiveScreenSound.DrawnFps, 11);
}

size_t Count(const std::string& text, const std::string& mark) {
  size_t n = 0;
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + mark.size())) ++n;
  return n;
}

TEST(InfoOverlayText, TheUpdateTimeBarHoldsAtMostTwentyOneMarks) {
  struct Case {
    int64_t us;
    const char* head;
    size_t bars, squares, stars;
  };
  const Case cases[] = {
      {0, "0.0ms", 0, 0, 0},
      {3450, "3.4ms", 3, 0, 0},
      {59000, "59.0ms", 10, 5, 6},
      {100000, "100.0ms", 10, 5, 6},
      {-5000, "0.0ms", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.us);
    const std::string text = FormatUpdateTime({0, c.us, 0, 0, 0});
    EXPECT_EQ(text.rfind(c.head, 0), 0u) << text;
    EXPECT_EQ(Count(text, "|"), c.bars);
    EXPECT_EQ(Count(text, GetMessageText(L"■")), c.squares);
    EXPECT_EQ(Count(text, GetMessageText(L"★")), c.stars);
  }
}

TEST(InfoOverlayText, TheReplayClock) {
  struct Case {
    int frames;
    const char* text;
  };
  for (const Case c : {Case{3600000, "16:40:00"}, Case{0, "00:00:00"}, Case{216000 + 3600 + 119, "01:01:01"}})
    EXPECT_EQ(FormatReplayTime(c.frames), c.text);
}

TEST_F(InfoOverlay, ThePanelShowsWhileF8IsHeldInTestPlay) {
  auto labelShown = [] {
    std::vector<uint32_t> pixels;
    DxReadDrawScreenRect(0, 0, 400, 12, &pixels);
    for (uint32_t p : pixels)
      if ((p & 0xFFFFFF) == 0xFF7878) return true;
    return false;
  };
  struct Case {
    int testPlay;
    bool held, shown;
  };
  for (const Case c : {Case{1, true, true}, Case{1, false, false}, Case{0, true, false}}) {
    SCOPED_TRACE(c.testPlay * 10 + c.held);
    DxSetRenderTarget(0);
    DxClearDrawScreen();
    TestPlayFlag = c.testPlay;
    InputState.F8 = c.held ? 1 : 0;
    Frame();
    EXPECT_EQ(labelShown(), c.shown);
  }
}

}  // namespace

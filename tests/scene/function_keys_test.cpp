// The function keys on the running game: the quality switch (F5) steps the quality mode
// and makes the text resources again; the game can forbid it. The whole table in its
// order over scripted polls, the reset and the reload from a direct press and from a
// modal wait.
#include "scene/function_keys.h"

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "display/display_state.h"
#include "display/error_box.h"
#include "display/modal_screen.h"
#include "display/scene_requests.h"
#include "display/screen.h"
#include "display/title_info_mode.h"
#include "foundation/debug_text.h"
#include "foundation/frame_counters.h"
#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_links.h"
#include "interpreter/event_runner.h"
#include "map/game_map.h"
#include "picture/picture_list.h"
#include "platform/dx_system.h"
#include "scene/info_overlay.h"
#include "scene/map_scene_seams.h"
#include "scene/reset_reload.h"
#include "scene/scene_hooks.h"
#include "sound_input/download_state.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/input.h"
#include "text/choice_window.h"
#include "text/glyph_cache.h"
#include "text/text_fixture.h"
#include "text/text_hooks.h"
#include "text/text_test_world.h"
#include "text/window_requests.h"
#include "support/numbered_name.h"

namespace {

class FunctionKeys : public TextKitTest {
 protected:
  // The cache's handle of slot 0 at size 20 (0 when none).
  static int HeldFont() {
    const auto& row = GlyphCache.rows[size_t(GlyphCacheStore::RowIndex(0, 0, 1))];
    return row.size() > 20 ? row[20] : 0;
  }
  // A font handle in the cache; the quality switch must drop it.
  static int CachedFont() {
    GlyphCache.GetFont(0, 20, 0, 0, 1);
    return HeldFont();
  }
  static void PressF5(bool pressed) { InputState.F5Pressed = pressed ? 1 : 0; }
};

TEST_F(FunctionKeys, F5StepsTheQualityModeAndMakesFontsAgain) {
  struct Case {
    int from, to;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}}) {
    SCOPED_TRACE(c.from);
    SetQualityMode(c.from);
    ASSERT_GT(CachedFont(), 0);
    PressF5(true);
    ApplyFunctionKeys(false);
    EXPECT_EQ(FunctionKeySettings.FrameSkip, c.to);
    EXPECT_EQ(LiveScreenSound.QualityMode, c.to);
    EXPECT_EQ(HeldFont(), 0);
  }
}

TEST_F(FunctionKeys, F5DoesNothingWhenNotPressedOrForbidden) {
  SetQualityMode(0);
  const int font = CachedFont();
  ASSERT_GT(font, 0);
  PressF5(false);
  ApplyFunctionKeys(false);
  EXPECT_EQ(LiveScreenSound.QualityMode, 0);
  // Basic-settings byte 23 at 0: the game forbids the quality switch.
  SetBasicByte(23, 0);
  PressF5(true);
  ApplyFunctionKeys(false);
  EXPECT_EQ(LiveScreenSound.QualityMode, 0);
  EXPECT_EQ(HeldFont(), font);
}

TEST_F(FunctionKeys, TheSceneLoopAndTheModalScreensReachThem) {
  SetQualityMode(0);
  PressF5(true);
  HandleFunctionKeys(false);  // the scene loop's call
  EXPECT_EQ(LiveScreenSound.QualityMode, 1);
  // An error box's key wait as the scene registers it: F5 in one round, then decide.
  RegisterSceneHooks();
  dxtest::PushKeyState({});
  dxtest::PushKeyState({DX_KEY_F5});
  dxtest::PushKeyState({DX_KEY_Z});
  ReportHooks.waitForKey();
  dxtest::ClearScriptedInput();
  EXPECT_EQ(LiveScreenSound.QualityMode, 2);
}

// ---- The table in its order, over scripted polls -------------------------------------------

class FunctionKeyTable : public TextKitTest {
 protected:
  void SetUp() override {
    TextKitTest::SetUp();
    dxtest::UseManualClock(true, 1000);
    ArmReloadMark();
  }
  void TearDown() override {
    dxtest::ClearScriptedInput();
    dxtest::UseManualClock(false);
    dxtest::UseFakeDesktop(false);
    dxtest::UseFakeClipboard(false);
    LiveEventRunner().parallelCommonEvents.clear();
    GameDisplay.SetScaledFullScreen(false, false);
    DxSetWindowScale(1.0);
    TextKitTest::TearDown();
  }
  // One poll with these keys held; a press is a poll without them, then one with them.
  static void Poll(const std::vector<int>& keys) {
    dxtest::PushKeyState(keys);
    dxtest::PushMouseState(0);
    PollInput();
  }
  static void Press(const std::vector<int>& keys) {
    Poll({});
    Poll(keys);
  }
  static double WindowScale() {
    double x = 0, y = 0;
    DxGetWindowScale(&x, &y);
    return x;
  }
  // The data files' reload (ReloadGameData) empties the event runner's list of parallel
  // common events: one placed there beforehand tells whether it ran.
  static void ArmReloadMark() {
    LiveEventRunner().parallelCommonEvents.clear();
    LiveEventRunner().parallelCommonEvents.emplace_back();
  }
  static int Reloads() { return LiveEventRunner().parallelCommonEvents.empty() ? 1 : 0; }
};

TEST_F(FunctionKeyTable, F11InAndOutsideTestPlay) {
  struct Case {
    const char* name;
    int testPlay, byte25;
    bool shift;
    bool toggles, reloads;
  };
  const Case cases[] = {
      {"test play: F11 alone reloads", 1, 1, false, false, true},
      {"test play: Shift+F11 toggles even when the game forbids F11", 1, 0, true, true, false},
      {"outside test play: F11 toggles", 0, 1, false, true, false},
      {"outside test play: Shift is ignored", 0, 1, true, true, false},
      {"outside test play: the game forbids it", 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayFlag = c.testPlay;
    SetBasicByte(25, c.byte25);
    GameIni.WindowModeFlag = 1;
    SceneRequests = SceneRequestRecord{};
    ArmReloadMark();
    Press(c.shift ? std::vector<int>{DX_KEY_LSHIFT, DX_KEY_F11} : std::vector<int>{DX_KEY_F11});
    ApplyFunctionKeys(false);
    EXPECT_EQ(GameIni.WindowModeFlag == 0, c.toggles);
    EXPECT_EQ(Reloads(), c.reloads ? 1 : 0);
    EXPECT_EQ(SceneRequests.reloadPending, c.reloads);
    EXPECT_EQ(TakeAfterReloadPresent(), c.reloads);
    EXPECT_EQ(SceneRequests.reloadCharacterGraphics, c.reloads ? 1 : 0);
    if (c.toggles) {
      // The second press brings the window back.
      Press({DX_KEY_F11});
      if (c.testPlay) Press({DX_KEY_LSHIFT, DX_KEY_F11});
      ApplyFunctionKeys(false);
      EXPECT_EQ(GameIni.WindowModeFlag, 1);
      EXPECT_EQ(GameDisplay.ScaledFullScreenOn, 0);
    }
  }
}

TEST_F(FunctionKeyTable, F8StepsTheTitleInformation) {
  struct Case {
    int from, to;
  };
  for (const Case c : {Case{kInfoModeRebuildTitle, -1}, Case{-1, 0}, Case{0, 1}, Case{1, 0},
                       Case{kInfoModeRateLine, 0}}) {
    SCOPED_TRACE(c.from);
    SetInfoMode(c.from);
    Press({DX_KEY_F8});
    ApplyFunctionKeys(false);
    EXPECT_EQ(InfoMode(), c.to);
  }
  // The game may forbid it.
  SetBasicByte(24, 0);
  SetInfoMode(0);
  Press({DX_KEY_F8});
  ApplyFunctionKeys(false);
  EXPECT_EQ(InfoMode(), 0);
}

TEST_F(FunctionKeyTable, OneF9TogglesTheCursorLockAndOpensTheVariablePage) {
  TestPlayFlag = 1;
  Screen.MouseClipAllowed = 1;
  Screen.MouseClipOption = 0;
  SetInfoMode(0);
  // The press, then the page's polls: cancel closes it.
  Poll({});
  dxtest::PushKeyState({DX_KEY_F9});
  dxtest::PushMouseState(0);
  dxtest::PushKeyState({});
  dxtest::PushKeyState({DX_KEY_X});
  dxtest::HoldKeys({DX_KEY_X});  // should the page miss the script's cancel
  PollInput();
  ApplyFunctionKeys(false);
  EXPECT_EQ(Screen.MouseClipOption, 1);
  EXPECT_EQ(InfoMode(), kInfoModeRebuildTitle);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 0u);  // the page polled until cancel
  EXPECT_EQ(SceneRequests.modalDepth, 0);
}

TEST_F(FunctionKeyTable, F4StepsThroughTheScalesThatFitThenFullScreenThenScaleOne) {
  dxtest::UseFakeDesktop(true, 1920, 1080);
  GameIni.WindowModeFlag = 1;
  DxSetWindowScale(1.0);
  struct Step {
    double scale;
    int windowMode, scaledFullScreen;
  };
  // 640 x 2.01 and 480 x 2.01 fit; scale 3 would need 1926.4 x 1444.8; the fitting scale
  // 2.2 is capped at 1.
  const Step steps[] = {{2.0, 1, 0}, {-1, 0, 1}, {1.0, 1, 0}};
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    Press({DX_KEY_F4});
    ApplyFunctionKeys(false);
    EXPECT_EQ(GameIni.WindowModeFlag, s.windowMode);
    EXPECT_EQ(GameDisplay.ScaledFullScreenOn, s.scaledFullScreen);
    if (s.scale > 0) {
      EXPECT_DOUBLE_EQ(WindowScale(), s.scale);
    }
  }
}

TEST_F(FunctionKeyTable, FittingScaleWithoutAMonitorSizeIsOne) {
  dxtest::UseFakeDesktop(true, 0, 0);
  EXPECT_DOUBLE_EQ(FittingWindowScale(), 1.0);
  // The smaller of 320 / 640 and (260 - 20) / 480.
  dxtest::UseFakeDesktop(true, 320, 260);
  EXPECT_DOUBLE_EQ(FittingWindowScale(), 0.5);
}

// The effects of the reset, whoever asks for it.
struct ResetSeen {
  int scene, cause, pictures;
  bool reloadPending;
  bool operator==(const ResetSeen&) const = default;
};
ResetSeen SeeReset() {
  return {SceneInEffect(), SystemTitleReturnCause(), GamePictures.count, SceneRequests.reloadPending};
}

TEST_F(FunctionKeyTable, F12InTheErrorBoxResetsAtTheNextPassAsADirectF12Does) {
  auto prepare = [] {
    SceneNumber = 1;
    SetTitleReturnCause(0);
    SceneRequests = SceneRequestRecord{};
    PictureShowRequest r;
    r.source = "text";
    r.show.opacity = 255;
    GamePictures.ShowText(5, 5, r);
  };
  prepare();
  Press({DX_KEY_F12});
  ApplyFunctionKeys(false);
  const ResetSeen direct = SeeReset();
  EXPECT_EQ(direct, (ResetSeen{0, 1, 0, true}));

  prepare();
  ReportHooks.presentBox = PresentErrorBox;
  RegisterSceneHooks();  // the error box's key wait
  dxtest::PushKeyState({});
  dxtest::PushKeyState({DX_KEY_F12});
  ReportError(false, "box", "", "");
  // Nothing has happened under the report yet: only the request waits.
  EXPECT_EQ(SceneInEffect(), 1);
  EXPECT_EQ(SceneRequests.resetRequested, 1);
  EXPECT_EQ(GamePictures.count, 1);
  CarryOutModalRequests();  // the scene loop's next pass
  EXPECT_EQ(SeeReset(), direct);
  EXPECT_EQ(SceneRequests.resetRequested, 0);
}

// The reset, by a direct F12 or by a request from a modal wait, makes the choice window read
// its colour table from the system database again at its next draw; until then it keeps
// the colours it read.
TEST_F(FunctionKeyTable, TheResetMakesTheChoiceWindowReadItsColoursAgain) {
  RegisterTextHooks();
  SystemDatabase = Database{};
  SystemDatabase.kind = kSystemDatabaseKind;
  for (int t = 0; t < 12; ++t) texttest::AddType(SystemDatabase, testsupport::NumberedName("t", t), {1}, {"a"});
  texttest::AddType(SystemDatabase, "colours", {1, 1, 1}, {"c0"});
  auto setColour = [](int r, int g, int b) {
    for (int f = 0; f < 3; ++f) SystemDatabase.WriteInt(12, 0, f, std::array{r, g, b}[size_t(f)]);
  };
  auto drawnColour = [] {
    TextRenderer& r = LiveChoiceWindow.Renderer;
    r.SourceText = "a";
    r.Draw(1, 1, false, 0);
    return r.ColourTable.empty() ? 0u : r.ColourTable[0];
  };
  struct Case {
    const char* name;
    void (*reset)();
  };
  const Case cases[] = {
      {"direct F12", [] {
         Press({DX_KEY_F12});
         ApplyFunctionKeys(false);
       }},
      {"request from a modal wait", [] {
         SceneRequests.resetRequested = 1;
         CarryOutModalRequests();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneNumber = 1;
    setColour(10, 20, 30);
    LiveChoiceWindow.Renderer.ColourTableStale = 1;
    ASSERT_EQ(drawnColour(), DxPackColor(10, 20, 30));
    setColour(40, 50, 60);
    EXPECT_EQ(drawnColour(), DxPackColor(10, 20, 30));
    c.reset();
    ASSERT_EQ(SceneInEffect(), 0);
    EXPECT_EQ(drawnColour(), DxPackColor(40, 50, 60));
  }
  LiveChoiceWindow.Renderer = TextRenderer{};
}

TEST_F(FunctionKeyTable, TheReloadFromAModalWaitIsTheDirectReload) {
  TestPlayFlag = 1;
  SceneRequests.modalDepth = 1;
  Press({DX_KEY_F11});
  ApplyFunctionKeys(true);
  EXPECT_EQ(Reloads(), 0);
  EXPECT_EQ(SceneRequests.reloadRequested, 1);
  SceneRequests.modalDepth = 0;
  CarryOutModalRequests();
  EXPECT_EQ(Reloads(), 1);
  EXPECT_TRUE(SceneRequests.reloadPending);
  EXPECT_TRUE(TakeAfterReloadPresent());
  EXPECT_EQ(SceneRequests.reloadRequested, 0);
}

// The reset and the test play's reload end a running download before anything is
// replaced: its text would be expanded with the events and databases of before.
TEST_F(FunctionKeyTable, TheResetAndTheReloadAbortARunningDownload) {
  struct Case {
    const char* name;
    int testPlay;
    int key;
  };
  const Case cases[] = {{"test play: F11 reloads", 1, DX_KEY_F11}, {"F12 resets", 0, DX_KEY_F12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlayFlag = c.testPlay;
    SceneNumber = 1;
    // A worker that runs until it is told to stop.
    Download.active = true;
    Download.Publish(DownloadState::kResult, 0);
    Download.worker = std::thread([] {
      while (!Download.abort.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Press({c.key});
    ApplyFunctionKeys(false);
    EXPECT_FALSE(Download.worker.joinable());
    EXPECT_FALSE(Download.active);
    EXPECT_EQ(Download.Published(DownloadState::kResult), -1);
    AbortDownload();  // the worker stopped whatever the outcome
    Download.active = false;
  }
}

TEST_F(FunctionKeyTable, F2CopiesOnlyWithSettingOne) {
  dxtest::UseFakeClipboard(true);
  // The choice window open with its cursor on "choice", the mouse where it was at the opening.
  Poll({});
  LiveChoiceWindow.Showing = true;
  LiveChoiceWindow.Cursor = 0;
  WindowRequests.choice.ChoiceTexts[0] = "choice";
  WindowRequests.choice.MouseAtOpenX = InputState.MouseX;
  WindowRequests.choice.MouseAtOpenY = InputState.MouseY;
  struct Case {
    int setting, clipboardUse;
    const wchar_t* expected;
  };
  for (const Case c : {Case{2, 1, L"before"}, Case{0, 1, L"before"}, Case{1, 0, L"before"}, Case{1, 1, L"choice"}}) {
    SCOPED_TRACE(c.setting * 10 + c.clipboardUse);
    DxSetClipboardText(L"before");
    FunctionKeySettings.SelectedTextToClipBoardF2 = c.setting;
    FunctionKeySettings.ClipBoardUse = c.clipboardUse;
    Press({DX_KEY_F2});
    ApplyFunctionKeys(false);
    EXPECT_EQ(DxGetClipboardText(), c.expected);
  }
}

TEST_F(FunctionKeyTable, TheWindowsKeyInFullScreenRepairsTheScaleOnce) {
  GameIni.WindowModeFlag = 0;
  DxSetWindowScale(2.0);
  Press({DX_KEY_LWIN});
  ApplyFunctionKeys(false);
  EXPECT_DOUBLE_EQ(WindowScale(), 2.0);
  for (double expected : {1.0, 2.0}) {
    Poll({});
    ApplyFunctionKeys(false);
    EXPECT_DOUBLE_EQ(WindowScale(), expected);
    DxSetWindowScale(2.0);
  }
}

TEST_F(FunctionKeyTable, KeysTheirConditionsForbidDoNothing) {
  TestPlayFlag = 0;
  GameIni.WindowModeFlag = 1;
  FunctionKeySettings.F12Reset = 0;
  SceneNumber = 1;
  SetInfoMode(0);
  Press({DX_KEY_F3, DX_KEY_F7, DX_KEY_F9, DX_KEY_F12});
  ApplyFunctionKeys(false);
  EXPECT_EQ(SceneInEffect(), 1);
  EXPECT_FALSE(SceneRequests.reloadPending);
  EXPECT_EQ(InfoMode(), 0);
  EXPECT_EQ(DebugWindowOpen, 0);
}

}  // namespace

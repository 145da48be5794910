#include <gtest/gtest.h>

#include "foundation/debug_text.h"
#include "display/error_box.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/text_encoding.h"
#include "foundation_fixture.h"
#include "gamedata/frame_state.h"
#include "interpreter/event_interpreter.h"
#include "gamedata/basic_settings.h"
#include "messages/message_table.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c -= 32;
  return s;
}

class ReportTest : public WindowGameFolderTest {};

TEST_F(ReportTest, GateDropsReportsWithoutATrace) {
  SceneNumber = 0;
  ReportError(true, "m", "d", "l");
  SceneNumber = 1;
  SceneRequests.reloadPending = true;
  ReportError(true, "m", "d", "l");
  SceneRequests.reloadPending = false;
  SceneRequests.resetRequested = 1;
  ReportError(true, "m", "d", "l");
  SceneRequests.resetRequested = 0;
  SceneRequests.reloadRequested = 1;
  ReportError(true, "m", "d", "l");
  dxtest::PushKeyState({});
  ReportError(true, "m", "d", "l");
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 1u);  // no key wait either
  EXPECT_FALSE(Exists("Game_ErrorLog.txt"));
  EXPECT_TRUE(LastErrorText.empty());
  EXPECT_TRUE(DebugText.empty());
}

TEST_F(ReportTest, ExactLogBytesAndGameFolderCut) {
  ScriptDecideTap();
  ReportError(true, "File " + Upper(GameFolder) + "Data/x.png missing", "line1\nline2", "L");
  ScriptDecideTap();
  ReportError(true, "second", "", GameFolder + "Save/a.sav");
  EXPECT_EQ(ReadFile("Game_ErrorLog.txt"),
            "Data/x.png missing\r\nline1\r\nline2\r\nL\r\n--------------------\r\n"
            "second\r\n\r\nSave/a.sav\r\n--------------------\r\n");
  EXPECT_EQ(LastErrorText, "second\n\nSave/a.sav");
}

TEST_F(ReportTest, DebugTextGetsTheDecodedTextsAndTheLocationMarker) {
  ProcessingMapEventId = 3;
  ProcessingCommonEventId = -1;
  ProcessingLine = 12;
  ScriptDecideTap();
  ReportError(true, "a\x01\x02\x01" "b", "d", "l");
  const std::string marker = " -->[MapEv 3/" + FormatMessageText(GetMessageText(L"%d行]"), 12);
  EXPECT_EQ(DebugText, Utf8ToWstring("a\\b\r\nd\r\nl" + marker + "\r\n"));
  EXPECT_EQ(LastErrorText, "a\x01\x02\x01" "b\nd\nl");
  ProcessingMapEventId = -1;
  ProcessingCommonEventId = 7;
  DebugText.clear();
  ScriptDecideTap();
  ReportError(true, "m", "", "");
  EXPECT_EQ(DebugText, Utf8ToWstring("m\r\n\r\n -->[" + FormatMessageText(GetMessageText(L"ｺﾓﾝ%d/"), 7) +
                                     FormatMessageText(GetMessageText(L"%d行]"), 12) + "\r\n"));
}

TEST_F(ReportTest, AppendErrorLogKeepsALogItCannotOpen) {
  // A log that cannot be opened for appending is not deleted.
  std::filesystem::create_directories(Path("Game_ErrorLog.txt/keep"));
  EXPECT_FALSE(AppendErrorLog("x"));
  EXPECT_TRUE(std::filesystem::is_directory(Path("Game_ErrorLog.txt/keep")));
  std::filesystem::remove_all(Path("Game_ErrorLog.txt"));
  EXPECT_TRUE(AppendErrorLog("x"));
  EXPECT_TRUE(AppendErrorLog("y"));
  EXPECT_EQ(ReadFile("Game_ErrorLog.txt"), "x\r\ny\r\n");
  EXPECT_TRUE(DeleteErrorLog());
  EXPECT_FALSE(Exists("Game_ErrorLog.txt"));
  EXPECT_TRUE(DeleteErrorLog());
}

class ErrorLogTest : public GameFolderTest {};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A game whose commands report the same fault again and again: the first four repeats are
// reported in full, later ones only counted (the count logged at 8, 16, 32 ... repeats) and
// shown in no box; another report is reported in full again.
TEST_F(ReportTest, IdenticalReportsInARowAreCounted) {
  SceneNumber = 1;
  const ErrorReportHooks saved = ReportHooks;
  static int boxes = 0;
  boxes = 0;
  ReportHooks.reportsDropped = [](bool) { return false; };
  ReportHooks.presentBox = [](const std::string&, const std::string&, const std::string&) { ++boxes; };
  ReportHooks.waitForKey = [] {};
  for (int i = 0; i < 40; ++i) ReportError(false, "same", "detail", "where");
  ReportError(false, "other", "", "");
  ReportError(false, "same", "detail", "where");
  ReportHooks = saved;
  const std::string log = ReadFile("Game_ErrorLog.txt");
  EXPECT_EQ(Count(log, "--------------------"), 7u) << log;
  EXPECT_EQ(Count(log, "same\r\n"), 6u);
  EXPECT_EQ(Count(log, "\r\n"), 7u * 4u + 3u) << log;  // seven reports and three counts
  EXPECT_NE(log.find(" 8 "), std::string::npos) << log;
  EXPECT_NE(log.find(" 32 "), std::string::npos) << log;
  EXPECT_EQ(boxes, 7);
}

// A report shown in any scene (the icon warning, a save that cannot be played) is dropped
// only while a reset, reload or load is pending, and a scene that is ending does not end it
// before its box; the reports made from its box's key wait are taken the same way.
TEST_F(ReportTest, AReportInAnySceneIsDroppedOnlyForAPendingReset) {
  struct Case {
    int scene;
    bool reloadPending, inAnyScene, fromItsWait;
    bool shown;
  };
  const Case cases[] = {
      {0, false, false, false, false}, {0, false, true, false, true},  {-1, false, false, false, false},
      {-1, false, true, false, true},  {1, true, true, false, false},   {1, false, true, false, true},
      {0, false, true, true, true},
  };
  const ErrorReportHooks saved = ReportHooks;
  static bool reportFromWait = false;
  ReportHooks.waitForKey = [] {
    if (!reportFromWait) return;
    reportFromWait = false;
    ReportError(false, "from the wait", "", "");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    AskScene(c.scene);
    SceneRequests.reloadPending = c.reloadPending;
    reportFromWait = c.fromItsWait;
    LastErrorText.clear();
    const std::string text = "case " + std::to_string(&c - cases);  // not a repeat
    if (c.inAnyScene)
      ReportErrorInAnyScene(false, text, "", "");
    else
      ReportError(false, text, "", "");
    const std::string shown = c.fromItsWait ? "from the wait\n\n" : text + "\n\n";
    EXPECT_EQ(LastErrorText, c.shown ? shown : "");
    EXPECT_EQ(SceneInEffect(), c.scene) << "the report leaves the scene alone";
  }
  ReportHooks = saved;
  SceneRequests = SceneRequestRecord{};
}

// The log has a bound: past it, it keeps its newest part, cut at a line's start.
TEST_F(ErrorLogTest, TheLogKeepsItsNewestPartWithinItsBound) {
  std::string old;
  for (int i = 0; old.size() < (5u << 20); ++i) old += "old line " + std::to_string(i) + "\r\n";
  WriteFile("Game_ErrorLog.txt", old);
  EXPECT_TRUE(AppendErrorLog("newest"));
  const std::string log = ReadFile("Game_ErrorLog.txt");
  EXPECT_LE(log.size(), (2u << 20) + 16);
  EXPECT_GT(log.size(), (1u << 20));
  EXPECT_EQ(log.rfind("old line ", 0), 0u);
  EXPECT_EQ(log.substr(log.size() - 8), "newest\r\n");
  EXPECT_EQ(old.substr(old.size() - (log.size() - 8)), log.substr(0, log.size() - 8));
  EXPECT_FALSE(Exists("Game_ErrorLog.txt.tmp"));
}

// Start-up: the gate would drop reports made before the game scene runs; held instead, they
// are logged without a box, and the first one is shown once, when asked for.
TEST_F(ReportTest, ReportsHeldDuringStartUpAreLoggedAndTheFirstShownOnce) {
  const ErrorReportHooks saved = ReportHooks;
  static std::vector<std::string> boxes;
  boxes.clear();
  ReportHooks.presentBox = [](const std::string& m, const std::string&, const std::string&) { boxes.push_back(m); };
  ReportHooks.waitForKey = [] {};
  SceneNumber = 0;
  HoldReports(true);
  ReportError(false, "first", "d", "l");
  ReportError(false, "second", "d", "l");
  ShowHeldReport();  // not while still holding
  EXPECT_TRUE(boxes.empty());
  HoldReports(false);
  ReportError(false, "gated", "d", "l");  // the gate holds again
  SceneNumber = 1;
  ShowHeldReport();
  ShowHeldReport();
  ReportHooks = saved;
  EXPECT_EQ(boxes, std::vector<std::string>{"first"});
  const std::string log = ReadFile("Game_ErrorLog.txt");
  EXPECT_NE(log.find("first\r\n"), std::string::npos);
  EXPECT_NE(log.find("second\r\n"), std::string::npos);
  EXPECT_EQ(log.find("gated"), std::string::npos);
}

// A system-box notice (a damaged tile-set file, a database file missing) joins the held
// start-up reports: logged, kept for the game's box, no system box. Later it is a system box,
// not logged.
TEST_F(ReportTest, SystemMessagesJoinTheHeldStartUpReports) {
  const ErrorReportHooks saved = ReportHooks;
  static std::vector<std::string> boxes;
  boxes.clear();
  ReportHooks.presentBox = [](const std::string& m, const std::string&, const std::string&) { boxes.push_back(m); };
  ReportHooks.waitForKey = [] {};
  dxtest::CaptureMessageBoxes(true);
  SceneNumber = 0;
  HoldReports(true);
  ShowSystemMessage("caption", "tile sets damaged");
  EXPECT_TRUE(dxtest::TakeMessageBoxes().empty());
  HoldReports(false);
  ShowSystemMessage("caption", "after start-up");
  SceneNumber = 1;
  ShowHeldReport();
  ReportHooks = saved;
  EXPECT_EQ(dxtest::TakeMessageBoxes(), std::vector<std::string>{"caption\nafter start-up"});
  dxtest::CaptureMessageBoxes(false);
  EXPECT_EQ(boxes, std::vector<std::string>{"tile sets damaged"});
  const std::string log = ReadFile("Game_ErrorLog.txt");
  EXPECT_NE(log.find("tile sets damaged\r\n"), std::string::npos);
  EXPECT_EQ(log.find("after start-up"), std::string::npos);
}

class KeyWaitTest : public WindowGameFolderTest {};

TEST_F(KeyWaitTest, ATapEndsTheWaitInThePollThatSeesIt) {
  dxtest::PushKeyState({});
  dxtest::PushKeyState({DX_KEY_Z});
  dxtest::PushKeyState({});
  dxtest::PushKeyState({});
  ReportError(true, "m", "d", "l");
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 2u);
  EXPECT_EQ(SceneInEffect(), 1);
}

TEST_F(KeyWaitTest, AKeyHeldFromBeforeEndsTheWaitAfterElevenPolls) {
  dxtest::PushKeyState({DX_KEY_Z});
  PollInput();  // the key was down before the report
  ASSERT_TRUE(InputState.Decide);
  for (int i = 0; i < 20; ++i) dxtest::PushKeyState({DX_KEY_Z});
  ReportError(true, "m", "d", "l");
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 9u);
}

TEST_F(KeyWaitTest, AMouseClickEndsTheWait) {
  dxtest::PushKeyState({});
  dxtest::PushMouseState(0);
  dxtest::PushKeyState({});
  dxtest::PushMouseState(2);
  ReportError(true, "m", "d", "l");
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 0u);
  EXPECT_EQ(SceneInEffect(), 1);
}

TEST_F(KeyWaitTest, ResetAndReloadKeysBecomeRequests) {
  dxtest::PushKeyState({});
  dxtest::PushKeyState({DX_KEY_F12});
  ReportError(true, "m", "d", "l");
  EXPECT_EQ(SceneRequests.resetRequested, 1);
  EXPECT_EQ(SceneInEffect(), 1);  // nothing is reset under the running command
  EXPECT_FALSE(SceneRequests.reloadPending);
  // While the request waits for the scene loop, reports are dropped.
  LastErrorText.clear();
  ReportError(true, "dropped", "", "");
  EXPECT_TRUE(LastErrorText.empty());
}

int functionKeyCalls = 0;
void CountFunctionKeys() { ++functionKeyCalls; }

TEST_F(KeyWaitTest, ResetAndReloadRequestsFollowTheKeysConditions) {
  struct Case {
    std::vector<int> keys;
    bool heldBefore;  // the key was down before the report
    int testPlay, f12Reset, gameAllowsF12;
    int reset, reload;
  };
  const Case cases[] = {
      {{DX_KEY_F12}, false, 0, 1, 1, 1, 0},
      {{DX_KEY_F12}, false, 0, 0, 1, 0, 0},  // "Game.ini" forbids the reset
      {{DX_KEY_F12}, false, 0, 1, 0, 0, 0},  // the game forbids it
      {{DX_KEY_F12}, true, 0, 1, 1, 0, 0},   // held from before: not a new press
      {{DX_KEY_F11}, false, 1, 1, 1, 0, 1},  // the test-play reload
      {{DX_KEY_LSHIFT, DX_KEY_F11}, false, 1, 1, 1, 0, 0},  // full screen, not a reload
      {{DX_KEY_F11}, false, 0, 1, 1, 0, 0},  // outside test play F11 is full screen
  };
  ReportHooks.waitForKey = [] { WaitForErrorBoxKey(CountFunctionKeys); };
  const int8_t savedByte = *GameBasicSettings.byteFields[26];
  for (const Case& c : cases) {
    SceneRequests.resetRequested = SceneRequests.reloadRequested = 0;
    TestPlayFlag = c.testPlay;
    FunctionKeySettings.F12Reset = c.f12Reset;
    *GameBasicSettings.byteFields[26] = static_cast<int8_t>(c.gameAllowsF12);
    dxtest::ClearScriptedInput();
    dxtest::PushKeyState(c.heldBefore ? c.keys : std::vector<int>{});
    PollInput();
    dxtest::PushKeyState(c.keys);
    dxtest::PushKeyState({});
    functionKeyCalls = 0;
    ReportError(true, "m", "d", "case " + std::to_string(&c - cases));  // not a repeat
    EXPECT_EQ(dxtest::ScriptedInputLeft(), 1u) << "the held key ends the wait";
    EXPECT_EQ(functionKeyCalls, 1) << "the function keys still see the key";
    EXPECT_EQ(SceneRequests.resetRequested, c.reset);
    EXPECT_EQ(SceneRequests.reloadRequested, c.reload);
    EXPECT_EQ(SceneInEffect(), 1);
  }
  SceneRequests.resetRequested = SceneRequests.reloadRequested = 0;
  *GameBasicSettings.byteFields[26] = savedByte;
  FunctionKeySettings.F12Reset = 1;
  TestPlayFlag = 0;
}

int roundsBeforeClose = 0;
void CloseOnSecondRound() {
  if (++roundsBeforeClose == 2) dxtest::SimulateWindowClose();
}

TEST_F(KeyWaitTest, ClosingTheWindowDuringTheWaitEndsTheGame) {
  roundsBeforeClose = 0;
  ReportHooks.waitForKey = [] { WaitForErrorBoxKey(CloseOnSecondRound); };
  for (int i = 0; i < 5; ++i) dxtest::PushKeyState({});
  ReportError(true, "m", "d", "l");
  EXPECT_EQ(SceneInEffect(), -1);
  EXPECT_EQ(CommandsThisFrame, 5000000);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 3u);  // no further poll after the close
}

TEST_F(KeyWaitTest, AWindowAlreadyClosingEndsTheGameAfterLogging) {
  dxtest::SimulateWindowClose();
  dxtest::PushKeyState({});
  ReportError(true, "m", "d", "l");
  EXPECT_EQ(SceneInEffect(), -1);
  EXPECT_EQ(CommandsThisFrame, 5000000);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 1u);
  EXPECT_EQ(ReadFile("Game_ErrorLog.txt"), "m\r\nd\r\nl\r\n--------------------\r\n");
  EXPECT_TRUE(LastErrorText.empty());
}

class ErrorBoxTest : public KitGameFolderTest {};

TEST_F(ErrorBoxTest, TheBoxIsOnTheScreenAfterAHeadlessReport) {
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxClearDrawScreen();
  ScriptDecideTap();
  ReportError(true, "A headless report", "detail", "location");
  int r = -1, g = -1, b = -1;
  ASSERT_TRUE(ScreenPixel(Path("box.png"), 600, 280, &r, &g, &b));
  EXPECT_EQ(r, 0);
  EXPECT_NEAR(g, 47, 2);  // (0, 50, 0) at opacity 240 over black
  EXPECT_EQ(b, 0);
  ASSERT_TRUE(ScreenPixel(Path("box.png"), 600, 100, &r, &g, &b));
  EXPECT_EQ(g, 0);  // above the box nothing changed
  // Some of the white text is drawn inside the box.
  bool white = false;
  for (int y = 200; y < 215 && !white; ++y)
    for (int x = 10; x < 120 && !white; ++x) {
      const uint32_t p = DxGetPixel(x, y);
      white = ((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 200 && (p & 255) > 200;
    }
  EXPECT_TRUE(white);
}

}  // namespace

#include "display/modal_screen.h"
#include "foundation/modal_input.h"

namespace {

// Without the input's poll registered, the modal screens read the kit directly.
TEST(ModalKeys, WithoutTheInputTheKitsDefaultKeysAreRead) {
  SetModalKeysPoller(nullptr);
  dxtest::ClearScriptedInput();
  const struct {
    std::vector<int> held;
    bool decideHeld, decidePressed, cancelHeld, cancelPressed, resetHeld, reloadHeld;
  } polls[] = {
      {{DX_KEY_Z}, true, true, false, false, false, false},
      {{DX_KEY_RETURN}, true, false, false, false, false, false},  // still held: no new press
      {{}, false, false, false, false, false, false},
      {{DX_KEY_ESCAPE, DX_KEY_F12}, false, false, true, true, true, false},
      {{DX_KEY_X, DX_KEY_F11}, false, false, true, false, false, true},
      {{DX_KEY_C}, false, false, false, false, false, false},
  };
  for (const auto& p : polls) {
    dxtest::PushKeyState(p.held);
    dxtest::PushMouseState(0);
    const ModalKeys k = PollModalKeys();
    EXPECT_EQ(k.decideHeld, p.decideHeld);
    EXPECT_EQ(k.decidePressed, p.decidePressed);
    EXPECT_EQ(k.cancelHeld, p.cancelHeld);
    EXPECT_EQ(k.cancelPressed, p.cancelPressed);
    EXPECT_EQ(k.resetHeld, p.resetHeld);
    EXPECT_EQ(k.reloadHeld, p.reloadHeld);
  }
  dxtest::PushKeyState({});
  dxtest::PushMouseState(1);
  EXPECT_TRUE(PollModalKeys().mouseLeftPressed);
  dxtest::ClearScriptedInput();
}

}  // namespace

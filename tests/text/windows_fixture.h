// The message and choice windows in the small event world, with the kit started headless
// for the renderer's layout and for pixels; input comes from a scripted record applied
// before each frame, and a frame runs as the map-scene frame does (events, choice window,
// message window), the waits the windows ended handed to the interpreters at its end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/game_files.h"
#include "gamedata/frame_state.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "interpreter/ended_waits.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "sound_input/input.h"
#include "support/event_world.h"
#include "support/headless_kit.h"
#include "text/choice_window.h"
#include "text/font_settings.h"
#include "text/glyph_cache.h"
#include "text/message_window.h"
#include "text_test_world.h"
#include "support/numbered_name.h"

// One frame's input.
struct ScriptedInput {
  bool decide = false, cancel = false, left = false, right = false;
  int dir = 0;  // Dir4Repeat: 8 up, 2 down
  bool mouseLeft = false, mouseRight = false;
  int mouseX = -1, mouseY = -1;
};

class WindowsTest : public EventWorldTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(640, 480); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    EventWorldTest::SetUp();
    DataFolderPath = GameFolder;
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    FrameStep = 1;
    // The layout defaults (the choice margins among them) follow the screen and the
    // game-data version set above, as start-up sets them.
    LiveScreenSound.SetDefaults();
    LiveSystemSlots.SetDefaults();
    SetupFontsForLanguage();
    Sys(9) = 1000;   // fast reveal unless a test says otherwise
    Sys(10) = 0;     // no opening delay
    Sys(3) = Sys(4) = -1;
    Sys(1) = Sys(2) = -1;
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxClearDrawScreen();
  }
  void TearDown() override {
    LiveChoiceWindow.ReleaseImages();
    LiveMessageWindow.ReleaseSkin();
    EventWorldTest::TearDown();
  }

  static int32_t& Sys(int n) { return LiveSystemSlots.value[size_t(n)]; }

  static void Apply(const ScriptedInput& k) {
    InputState.DecidePressed = k.decide;
    InputState.CancelPressed = k.cancel;
    InputState.LeftPressed = k.left;
    InputState.RightPressed = k.right;
    InputState.Dir4Repeat = k.dir;
    InputState.MouseLeftPressed = k.mouseLeft;
    InputState.MouseRightPressed = k.mouseRight;
    if (k.mouseX != -1) InputState.MouseX = k.mouseX;
    if (k.mouseY != -1) InputState.MouseY = k.mouseY;
  }
  // One map-scene frame with the input given.
  void Frame(const ScriptedInput& k = {}) {
    Apply(k);
    RunEventFrame();
    LiveChoiceWindow.Update(GetPictureFileName);
    LiveMessageWindow.Update(GetPictureFileName);
    TakeEndedWaits();  // as the interpreters' next run takes them: the tests look before it
    DxClearDrawScreen();
    LiveMessageWindow.Draw();
    LiveChoiceWindow.Draw();
    Apply({});
  }
  // Starts the test afresh (for tables whose rows each need a new world).
  void Restart() {
    TearDown();
    SetUp();
  }
  // Runs one command in an interpreter of its own (as another event would).
  void RunOther(std::initializer_list<int32_t> args) {
    Game_EventInterpreter other;
    other.ownCommands = testsupport::Commands().Add(args).List();
    other.Start(other.ownCommands, -1, -1, -1, -1);
    other.Run();
  }
  void Idle(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs the list in the root interpreter as a started event.
  void RunRoot(const EventCommandList& list) {
    StartWorld();
    root_ = list;
    RootInterpreter().Start(root_, -1, -1, -1, -1);
  }
  static Game_EventInterpreter& Root() { return RootInterpreter(); }
  // The root event's choice answer (its first branch result).
  static int Answer() { return RootInterpreter().branchResults[0]; }
  // The choice's text drawn white (and green for colour 1) on the black screen.
  static void WhiteChoiceText() {
    LiveChoiceWindow.Renderer.ColourTable = {DxPackColor(255, 255, 255), DxPackColor(0, 255, 0)};
    LiveChoiceWindow.Renderer.ColourTableStale = 0;
  }
  // An opened choice after its opening delay, its text's left end moved to x = 20 whatever
  // its width, so that two choices start alike: the screen, then the answer to Down and
  // Decide (-1 while the event still waits).
  int ChoiceScreenAndAnswer(std::vector<uint32_t>& screen) {
    Idle(8);
    Sys(3) = 20 + LiveChoiceWindow.TextWidth / 2;
    LiveChoiceWindow.Layout();
    Frame();
    int w = 0, h = 0;
    EXPECT_EQ(DxReadDrawScreen(&screen, &w, &h), 0);
    Frame(ScriptedInput{.dir = 2});
    Frame(ScriptedInput{.decide = true});
    return Root().waitMessage ? -1 : Answer();
  }

  // Writes a PNG of w x h whose pixels come from colour(x, y) (0xRRGGBB).
  template <typename F>
  static void WritePng(const std::string& name, int w, int h, F colour) {
    int soft = DxCreateSoftImage(w, h);
    ASSERT_NE(soft, -1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t c = colour(x, y);
        DxSetSoftImagePixel(soft, x, y, (c >> 16) & 255, (c >> 8) & 255, c & 255, 255);
      }
    ASSERT_EQ(DxSaveSoftImagePng(GameFolder + name, soft), 0);
    DxDeleteSoftImage(soft);
  }
  // A system database whose type 3 lists one sound and type 10 names the window images.
  static void WindowImages(const std::string& arrow, int arrowFrames, const std::string& frame,
                           const std::string& cursor, int cursorFrames) {
    SystemDatabase = Database{};
    SystemDatabase.kind = kSystemDatabaseKind;
    for (int t = 0; t < 10; ++t) texttest::AddType(SystemDatabase, testsupport::NumberedName("t", t), {2, 1}, {"a"});
    texttest::AddType(SystemDatabase, "windows", {2, 1}, {"arrow", "frame", "cursor"});
    auto& rows = SystemDatabase.types[10].rows;
    rows[0].strings[0] = arrow;
    rows[0].ints[0] = arrowFrames;
    rows[1].strings[0] = frame;
    rows[2].strings[0] = cursor;
    rows[2].ints[0] = cursorFrames;
  }
  static uint32_t Rgb(int x, int y) { return DxGetPixel(x, y) & 0xFFFFFF; }

  EventCommandList root_;
};

// Commands used by the tests.
namespace wincmd {
inline testsupport::Commands& Message(testsupport::Commands& c, const std::string& text, int indent = 0) {
  return c.Add({101}, indent, {text});
}
// A choice: count, cancel bits (cancel index + 2), options.
inline testsupport::Commands& Choice(testsupport::Commands& c, std::vector<std::string> texts, int cancelBits = 0,
                                     int options = 0, int indent = 0) {
  const int32_t flags = int32_t(texts.size()) | (cancelBits << 4) | (options << 8);
  return c.Add({102, flags}, indent, std::move(texts));
}
}  // namespace wincmd

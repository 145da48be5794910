// The choice window's layout: a long option is laid out over the frames after the one that
// takes it, the window drawing nothing and taking no input until then; ordinary choices
// are laid out, placed and drawn in the frame that opens them.
#include <algorithm>
#include <string>
#include <vector>

#include "gamedata/game_data_version.h"
#include "text/frame_share.h"
#include "text/window_requests.h"
#include "windows_fixture.h"

using testsupport::Commands;
using wincmd::Choice;
using wincmd::Message;

namespace {

const ScriptedInput kDecide{.decide = true};

// FNV-1a over the pixels of the screen's part where the choices stand (the window is
// centred at a fifth of the screen's height), folded into `hash`.
uint32_t FoldChoiceArea(uint32_t hash) {
  std::vector<uint32_t> pixels;
  if (DxReadDrawScreenRect(160, 40, 320, 140, &pixels) != 0) return 0;
  for (uint32_t p : pixels) hash = (hash ^ p) * 16777619u;
  return hash;
}

class ChoiceLayoutTest : public WindowsTest {};

}  // namespace

TEST_F(ChoiceLayoutTest, LongOptionShowsItsBeginningAndAnswersOnceLaidOut) {
  // A choice opens with a million characters counted as revealed: the option stays below
  // that, so the choice takes input as soon as it is shown.
  const std::string longOption(300 << 10, 'w');
  struct Shown {
    std::vector<uint32_t> screen;
    int layoutFrames = 0;
    int answerBeforeKeys = -1, answer = -1;
  };
  auto show = [&](const std::string& option) {
    Restart();
    // A frame lays out one step of the text (64 KB): the long option takes five frames in
    // every build.
    SetTextFrameStepsForTest(1);
    Shown shown;
    RunRoot(Commands().Add({102, 2}, 0, {option, "No"}).List());
    // Decide is pressed on every frame of the layout: none of them is the choice's.
    int frames = 0;
    do {
      shown.layoutFrames += LiveChoiceWindow.Renderer.LayingOut() ? 1 : 0;
      Frame(LiveChoiceWindow.Renderer.LayingOut() ? kDecide : ScriptedInput{});
      EXPECT_FALSE(LiveChoiceWindow.Renderer.LayingOut() && LiveChoiceWindow.Visible);
      WhiteChoiceText();
    } while ((LiveChoiceWindow.Renderer.LayingOut() || !LiveChoiceWindow.Visible) && ++frames < 1000);
    EXPECT_EQ(LiveChoiceWindow.Showing, 1);
    shown.answerBeforeKeys = Root().waitMessage ? -1 : Answer();
    shown.answer = ChoiceScreenAndAnswer(shown.screen);
    return shown;
  };
  const Shown expected = show(std::string(200, 'w'));
  EXPECT_GT(std::count_if(expected.screen.begin(), expected.screen.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }),
            100);
  EXPECT_EQ(expected.answer, 3);
  EXPECT_EQ(expected.layoutFrames, 0);
  const Shown shown = show(longOption);
  EXPECT_GE(shown.layoutFrames, 3);
  EXPECT_EQ(shown.answerBeforeKeys, -1);
  EXPECT_TRUE(shown.screen == expected.screen);
  EXPECT_EQ(shown.answer, 3);
}

TEST_F(ChoiceLayoutTest, OrdinaryChoicesOpenInTheirFirstFrameWithTheirScreensUnchanged) {
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    int version = 350;
    int fade = 0;            // system variable 14
    bool images = false;     // frame and cursor
    bool afterMessage = false;
    int delay = 0;           // system variable 10
    uint32_t screens;        // the choice's part of the first ten frames' screens, folded
  };
  // The screens these choices have always drawn, frame for frame.
  const Case cases[] = {
      {"three choices", {"Yes", "No", "Maybe"}, 350, 0, false, false, 0, 3010993725u},
      {"frame fading in and cursor", {"Yes", "No", "Maybe"}, 350, 1, true, false, 0, 2562068184u},
      {"empty first choice", {"", "Second", "Third"}, 350, 0, true, false, 0, 1692090403u},
      {"old margins", {"Yes", "No"}, 220, 1, true, false, 0, 1569143945u},
      {"after a message with a delay", {"Left", "Right"}, 350, 1, true, true, 2, 1251510821u},
      {"colour code and kana", {"\\c[1]はい", "いいえ"}, 350, 0, true, false, 0, 2944853160u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Restart();
    GameDataVersion = k.version;
    Sys(14) = k.fade;
    Sys(10) = k.delay;
    if (k.images) {
      WritePng("frame.png", 24, 24, [](int x, int y) { return uint32_t(0x300000 + 0x2000 * (x / 8) + 0x20 * (y / 8)); });
      WritePng("cursor.png", 12, 24, [](int x, int y) { return y < 12 ? 0xC08000u + uint32_t(x) : 0x0080C0u; });
      WindowImages("", 1, "frame.png", "cursor.png", 2);
      LiveChoiceWindow.LoadImages();
    }
    Commands c;
    if (k.afterMessage) Message(c, "Which way?");
    Choice(c, k.texts);
    RunRoot(c.List());
    uint32_t screens = 2166136261u;
    for (int frame = 0; frame < 10; ++frame) {
      Frame();
      WhiteChoiceText();
      if (LiveChoiceWindow.Showing) {
        EXPECT_FALSE(LiveChoiceWindow.Renderer.LayingOut());
      }
      screens = FoldChoiceArea(screens);
    }
    EXPECT_EQ(LiveChoiceWindow.Showing, 1);
    EXPECT_EQ(screens, k.screens);
  }
}

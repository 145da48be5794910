// A choice's texts expanded over frames: an option of codes too long to expand in the
// command's frame goes on in the choice window's updates, comes out as the expansion in one
// go, shows and answers as a short option of the same codes does; the windows count as busy
// meanwhile, a close drops it, and texts that all turn out empty answer the cancel case and
// let the event go on, even while a message shown with them waits for its key.
#include <algorithm>
#include <string>
#include <vector>

#include "gamedata/variables.h"
#include "text/frame_share.h"
#include "text/text_expand.h"
#include "text/window_requests.h"
#include "windows_fixture.h"

using testsupport::Commands;
using wincmd::Choice;
using wincmd::Message;

namespace {

const ScriptedInput kDecide{.decide = true};

constexpr int32_t kVariableOne = 2000001;  // "\v[1]"
// The variable command's flags: both operands are numbers, the target is set to their sum.
constexpr int32_t kLiteralOperands = 0xC;

// The option repeated from `unit` up to `bytes`.
std::string Repeated(const std::string& unit, size_t bytes) {
  std::string s;
  s.reserve(bytes + unit.size());
  while (s.size() + unit.size() <= bytes) s += unit;
  return s;
}

// An option of codes: a value, a string variable holding a further code (a second pass), a
// colour. With a frame's share of kStepsPerFrame steps of work, the long one takes several
// frames to expand (some fifty steps) and the short one a part of the first (three).
const std::string kCodeUnit = "\\v[1]\\s[3]\\c[1]x\\c[0]";
constexpr size_t kLongCodeBytes = size_t{48} << 10;
constexpr size_t kShortCodeBytes = 2000;
constexpr int kStepsPerFrame = 8;
// Codes that insert nothing: string variable 4 is empty.
const std::string kEmptyUnit = "\\s[4]";

class ChoiceExpansionTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // The share as a count of steps, not of time: the texts take the same frames in every
    // build and on every machine.
    SetTextFrameStepsForTest(kStepsPerFrame);
    SetVariable(kVariableOne, 7);
    SetStringVariable(3000003, "\\v[1]");
  }
  static bool Opened() { return LiveChoiceWindow.Showing && LiveChoiceWindow.Visible && !LiveChoiceWindow.Renderer.LayingOut(); }
};

}  // namespace

TEST_F(ChoiceExpansionTest, OptionOfCodesExpandsOverFramesAsInOneGoThenShowsAndAnswers) {
  struct Shown {
    bool expandedOverFrames = false;
    bool otherMessageWaited = true;
    std::string texts, firstChoiceText;
    std::vector<uint32_t> screen;
    int answer = -1;
  };
  auto show = [&](const std::string& option) {
    Restart();
    Shown shown;
    RunRoot(Commands().Add({102, 2}, 0, {option, "No"}).List());
    // Decide pressed on every frame until the window opens: none of them is the choice's.
    int frames = 0;
    while (!Opened() && frames++ < 2000) {
      if (WindowRequests.choice.Expanding) {
        shown.expandedOverFrames = true;
        EXPECT_FALSE(LiveChoiceWindow.Showing);
        // Another event's message waits for the choice.
        RunOther({101});
        shown.otherMessageWaited = shown.otherMessageWaited && WindowRequests.message.Text.empty();
      }
      Frame(kDecide);
      WhiteChoiceText();
      EXPECT_TRUE(Root().waitMessage);
    }
    shown.texts = WindowRequests.choice.Texts;
    shown.firstChoiceText = WindowRequests.choice.ChoiceTexts[0];
    shown.answer = ChoiceScreenAndAnswer(shown.screen);
    return shown;
  };

  const std::string shortOption = Repeated(kCodeUnit, kShortCodeBytes);
  const Shown expected = show(shortOption);
  EXPECT_FALSE(expected.expandedOverFrames);
  EXPECT_GT(std::count_if(expected.screen.begin(), expected.screen.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }),
            100);
  EXPECT_EQ(expected.answer, 3);

  const std::string longOption = Repeated(kCodeUnit, kLongCodeBytes);
  const std::string oneGo = ExpandTextCodes(longOption, Root().mapEventId, Root().commonEventId, Root().mapId, false,
                                            GetPictureFileName);
  const Shown shown = show(longOption);
  EXPECT_TRUE(shown.expandedOverFrames);
  EXPECT_TRUE(shown.otherMessageWaited);
  EXPECT_TRUE(shown.texts == oneGo + "\nNo\n");
  EXPECT_TRUE(shown.firstChoiceText == oneGo);
  EXPECT_TRUE(shown.screen == expected.screen);
  EXPECT_EQ(shown.answer, 3);
}

TEST_F(ChoiceExpansionTest, ClosesDuringTheExpansionEndItAndTheEventGoesOn) {
  struct Case {
    const char* what;
    bool closeCommand;  // else the window is closed as a load or the map scene's end closes it
    int answer;
  };
  const Case cases[] = {
      {"window closed", false, 2},        // the cursor as it stood
      {"close command, option 4", true, 102},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Restart();
    Commands c;
    Choice(c, {Repeated(kCodeUnit, kLongCodeBytes), "No"}, 0, 4);
    Message(c, "after");
    RunRoot(c.List());
    Frame();
    ASSERT_TRUE(WindowRequests.choice.Expanding);
    if (k.closeCommand) {
      RunOther({104});
    } else {
      LiveChoiceWindow.Close();
      EXPECT_FALSE(WindowRequests.choice.Expanding);
      EXPECT_TRUE(WindowRequests.choice.Texts.empty());
    }
    int frames = 0;
    while (Root().waitMessage && frames++ < 2000) Frame();
    EXPECT_FALSE(WindowRequests.choice.Expanding);
    EXPECT_EQ(LiveChoiceWindow.Showing, 0);
    EXPECT_EQ(Answer(), k.answer);
    Frame();
    EXPECT_EQ(WindowRequests.message.Text, "after");
  }
}

TEST_F(ChoiceExpansionTest, TextsThatAllComeOutEmptyAnswerTheCancelCaseAsShortOnesDo) {
  struct Case {
    const char* what;
    std::string codes;
    bool withMessage;
  };
  const Case cases[] = {
      {"short, alone", Repeated(kEmptyUnit, 100), false},
      {"long, alone", Repeated(kEmptyUnit, kLongCodeBytes), false},
      {"short, after a message", Repeated(kEmptyUnit, 100), true},
      {"long, after a message", Repeated(kEmptyUnit, kLongCodeBytes), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Restart();
    Commands c;
    if (k.withMessage) Message(c, "Which?");
    Choice(c, {k.codes, ""}, 4);  // cancel: the third case, answered as 4
    c.Add({121, testsupport::Var(1), 9, 0, kLiteralOperands});
    Message(c, "after");
    RunRoot(c.List());
    int frames = 0;
    do {
      Frame();
      EXPECT_EQ(LiveChoiceWindow.Showing, 0);
    } while (WindowRequests.choice.Expanding && frames++ < 2000);
    Idle(3);
    EXPECT_EQ(LiveChoiceWindow.Showing, 0);
    EXPECT_EQ(Answer(), 4);
    // The event went on past the choice.
    EXPECT_EQ(GetVariable(testsupport::Var(1)), 9);
    if (k.withMessage) {
      // While the message still shows: the next message waits for its key.
      EXPECT_FALSE(Root().waitMessage);
      EXPECT_EQ(WindowRequests.message.Text, "Which?");
      EXPECT_EQ(LiveMessageWindow.AllShown, 1);
      Frame(kDecide);
      Frame();
    }
    EXPECT_EQ(WindowRequests.message.Text, "after");
    EXPECT_EQ(Answer(), 4);
  }
}

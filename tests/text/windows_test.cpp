// The message and choice windows driven by the event world: the commands fill the
// requests, scripted input answers, the branch results and the waits show the outcome.
#include <algorithm>
#include <memory>
#include <vector>

#include "picture/picture_watch.h"
#include "gamedata/event_waits.h"
#include "gamedata/processing_location.h"
#include "text/window_requests.h"
#include "text/window_texts_at.h"
#include "windows_fixture.h"
#include "interpreter/event_runner.h"

using testsupport::Commands;
using wincmd::Choice;
using wincmd::Message;

namespace {
const ScriptedInput kDecide{.decide = true};
const ScriptedInput kCancel{.cancel = true};
const ScriptedInput kUp{.dir = 8};
const ScriptedInput kDown{.dir = 2};
}  // namespace

// ---- Message window --------------------------------------------------------------------

TEST_F(WindowsTest, OpeningDelayHoldsThePlacingForItsFrames) {
  for (int delay : {0, 1, 3}) {
    SCOPED_TRACE(delay);
    Restart();
    Sys(10) = delay;
    Commands c;
    Message(c, "Hello");
    RunRoot(c.List());
    Frame();  // the command runs, the window takes the request
    EXPECT_EQ(LiveMessageWindow.Showing, 1);
    EXPECT_EQ(LiveMessageWindow.OpenDelay, delay);
    EXPECT_EQ(LiveMessageWindow.Renderer.ShownCount, 0.0);
    for (int i = 0; i < delay; ++i) {
      EXPECT_EQ(LiveMessageWindow.Renderer.ShownCount, 0.0) << "frame " << i;
      Frame();
    }
    EXPECT_EQ(LiveMessageWindow.Placed, 1);
    Frame();
    EXPECT_GT(LiveMessageWindow.Renderer.ShownCount, 0.0);
  }
}

TEST_F(WindowsTest, SpeedOneTwentyRevealsFourUnitsAFrameUpToTheCeiling) {
  Sys(9) = 120;
  Commands c;
  Message(c, "A long message that takes a while to show");
  RunRoot(c.List());
  Frame();
  for (double want : {4.0, 8.0, 12.0}) {
    Frame();
    EXPECT_DOUBLE_EQ(LiveMessageWindow.Renderer.ShownCount, want);
  }
  LiveMessageWindow.Renderer.Speed = 3e9;
  Frame({});
  EXPECT_EQ(LiveMessageWindow.Renderer.ShownCount, 50000000.0);
}

TEST_F(WindowsTest, DecideIsIgnoredWhileRevealingAndClosesOnceShown) {
  Sys(9) = 30;  // one unit a frame
  Commands c;
  Message(c, "abcdef");
  Message(c, "second");
  RunRoot(c.List());
  Frame();
  Frame(kDecide);
  EXPECT_EQ(LiveMessageWindow.Showing, 1);
  EXPECT_TRUE(Root().waitMessage);
  Idle(8);
  EXPECT_EQ(LiveMessageWindow.AllShown, 1);
  EXPECT_EQ(WindowRequests.message.AllShownThisFrame, 1);
  Frame(kDecide);
  EXPECT_EQ(LiveMessageWindow.Showing, 0);
  EXPECT_FALSE(Root().waitMessage);
  Frame();  // the next message is handed over and taken
  EXPECT_EQ(WindowRequests.message.Text, "second");
  EXPECT_EQ(WindowRequests.message.LastText, "second");
}

TEST_F(WindowsTest, KeyWaitCodeStopsTheTextAndAKeyGoesOnWithoutClosing) {
  struct Case {
    ScriptedInput key;
    int mouseSetting;
  };
  for (const Case& k : {Case{kDecide, 0}, Case{kCancel, 0}, Case{{.mouseLeft = true}, 1}}) {
    Restart();
    Sys(73) = k.mouseSetting;
    Commands c;
    Message(c, "ab\\!cd");
    RunRoot(c.List());
    Idle(3);
    ASSERT_EQ(LiveMessageWindow.Renderer.KeyWaitPending, 1);
    EXPECT_EQ(LiveMessageWindow.AllShown, 1);  // the page arrow shows
    Frame(k.key);
    EXPECT_EQ(LiveMessageWindow.Renderer.KeyWaitPending, 0);
    EXPECT_EQ(LiveMessageWindow.Showing, 1);
    EXPECT_TRUE(Root().waitMessage);
  }
}

TEST_F(WindowsTest, CloseCodeAndCloseCommandEndTheMessageWithoutAKey) {
  Commands c;
  Message(c, "bye\\^");
  Message(c, "held");
  RunRoot(c.List());
  Idle(5);
  EXPECT_EQ(WindowRequests.message.Text, "held");  // the first closed by its code
  Idle(3);
  EXPECT_EQ(LiveMessageWindow.Showing, 1);  // waits for a key
  RunOther({105});                          // another event asks for the close
  Frame();
  EXPECT_EQ(LiveMessageWindow.Showing, 0);
  EXPECT_FALSE(Root().waitMessage);
}

TEST_F(WindowsTest, EmptyMessageShowsOneBlankAndWaits) {
  Commands c;
  Message(c, "");
  RunRoot(c.List());
  Frame();
  EXPECT_EQ(WindowRequests.message.Text, " ");
  EXPECT_EQ(WindowRequests.message.LastText, "");
  EXPECT_TRUE(Root().waitMessage);
  Idle(3);
  EXPECT_TRUE(Root().waitMessage);
  Frame(kDecide);
  EXPECT_FALSE(Root().waitMessage);
}

TEST_F(WindowsTest, MessageTextIsWrappedAndItsAtLineSetsSystemVariableZero) {
  LiveSystemSlots.messageTexts[0] = "<";
  LiveSystemSlots.messageTexts[1] = ">";
  Commands c;
  Message(c, "@12\nHi");
  RunRoot(c.List());
  Frame();
  EXPECT_EQ(WindowRequests.message.Text, "<Hi>");
  EXPECT_EQ(LiveVariables.GetSystemVariable(0), 12);
}

// Messages of 8 MB: one line of 8 MB, and 8 MB of codes over many lines. Each opens (its
// codes expanded and its layout done over the frames it takes), shows the rows a short
// message of its beginning shows, and finishes: the line shown whole and closed by a key, the
// codes' text closed by another event's close command; the event goes on to its next message.
TEST_F(WindowsTest, MessagesOfEightMegabytesOpenShowTheirFirstRowsAndFinish) {
  constexpr size_t kEightMegabytes = size_t{8} << 20;
  const std::string row = "\\v[1]:\\c[2]\\v[2]\\c[0]|\n";
  std::string codes, firstRows;
  while (codes.size() + row.size() <= kEightMegabytes) codes += row;
  for (int i = 0; i < 40; ++i) firstRows += row;
  struct Case {
    const char* what;
    std::string text, beginning;
    bool revealWhole;
  };
  const Case cases[] = {
      {"one line", std::string(kEightMegabytes, 'w'), std::string(200, 'w'), true},
      {"codes", codes, firstRows, false},
  };
  // Runs the message and the one after it; the screen once its first characters show.
  auto shown = [&](const std::string& text, bool finish, bool revealWhole) {
    Restart();
    Sys(9) = 3000;
    SetVariable(2000001, 5);
    SetVariable(2000002, -7);
    Commands c;
    Message(c, text);
    Message(c, "next");
    RunRoot(c.List());
    // Text drawn white on the black screen.
    LiveMessageWindow.Renderer.ColourTable = {DxPackColor(255, 255, 255), DxPackColor(0, 255, 0)};
    LiveMessageWindow.Renderer.ColourTableStale = 0;
    int frames = 0;
    do {
      Frame();
    } while ((!LiveMessageWindow.Showing || LiveMessageWindow.Renderer.LayingOut()) && ++frames < 100000);
    EXPECT_EQ(LiveMessageWindow.Showing, 1);
    Idle(3);  // the first characters revealed
    std::vector<uint32_t> firstFrames;
    int w = 0, h = 0;
    EXPECT_EQ(DxReadDrawScreen(&firstFrames, &w, &h), 0);
    if (finish && revealWhole) {
      LiveMessageWindow.Renderer.Speed = 3e9;
      Idle(2);
      EXPECT_EQ(LiveMessageWindow.AllShown, 1);
      Frame(kDecide);
    } else if (finish) {
      RunOther({105});
      Frame();
    }
    if (finish) {
      EXPECT_EQ(LiveMessageWindow.Showing, 0);
      Frame();
      EXPECT_EQ(WindowRequests.message.Text, "next");
    }
    return firstFrames;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint32_t> expected = shown(c.beginning, false, false);
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }), 100);
    EXPECT_TRUE(shown(c.text, true, c.revealWhole) == expected);
  }
}

// F2's text copy finds the message by the box of its lines: the lines the window laid out,
// the same box a fresh layout of the text measures (corners in, one pixel past them out).
TEST_F(WindowsTest, TheTextCopyFindsTheMessageInTheBoxOfItsLines) {
  for (const char* text : {"Hello", "one\ntwo lines\nand three", "\f[40]big\f[12]small\nnext"}) {
    SCOPED_TRACE(text);
    Restart();
    Commands c;
    Message(c, text);
    RunRoot(c.List());
    Idle(3);
    ASSERT_EQ(LiveMessageWindow.Showing, 1);
    TextRenderer fresh = LiveMessageWindow.Renderer;
    fresh.LaidOutSource.clear();
    int width = 0, height = 0;
    fresh.MeasureLines(width, height);
    ASSERT_GT(width, 0);
    const int scale = std::max(1, ScreenScale);
    const int left = int(LiveMessageWindow.Renderer.OriginX / scale);
    const int top = int(LiveMessageWindow.Renderer.OriginY / scale);
    struct Point {
      int x, y;
      bool in;
    } points[] = {{left, top, true},           {left + width, top + height, true}, {left + width / 2, top + 1, true},
                  {left - 1, top, false},      {left + width + 1, top, false},     {left, top + height + 1, false},
                  {left, top - 1, false}};
    for (const Point& p : points) {
      const WindowTextsAt at = ShownWindowTextsAt(p.x, p.y);
      EXPECT_EQ(at.candidate, p.in) << p.x << "," << p.y;
      if (p.in) {
        EXPECT_EQ(at.candidateText, LiveMessageWindow.Renderer.SourceText);
      }
    }
  }
}

TEST_F(WindowsTest, PageArrowCycleIsFiveFramesAFrame) {
  WritePng("arrow.png", 8, 16, [](int, int y) { return y < 4 ? 0xFF0000u : 0x0000FFu; });
  WindowImages("arrow.png", 4, "", "", 1);
  LiveMessageWindow.LoadSkin();
  ASSERT_TRUE(LiveMessageWindow.Skin.Loaded);
  EXPECT_EQ(LiveMessageWindow.Skin.Frames, 4);
  for (int i = 0; i < 20; ++i) LiveMessageWindow.Update(GetPictureFileName);
  EXPECT_EQ(LiveMessageWindow.ArrowCounter, 0);
  // More frames than pixel rows: as many frames as rows.
  WindowImages("arrow.png", 1000, "", "", 1);
  LiveMessageWindow.LoadSkin();
  EXPECT_EQ(LiveMessageWindow.Skin.Frames, 16);
}

// ---- Choice window ---------------------------------------------------------------------

TEST_F(WindowsTest, MessageAndFollowingChoiceStartInOneStep) {
  Sys(9) = 30;
  Commands c;
  Message(c, "Which?");
  Choice(c, {"A", "B", "C"});
  RunRoot(c.List());
  Frame();
  EXPECT_EQ(WindowRequests.message.ChoiceFollows, 1);
  EXPECT_EQ(WindowRequests.choice.Texts, "A\nB\nC\n");
  EXPECT_EQ(WindowRequests.choice.ChoiceTexts[1], "B");
  EXPECT_EQ(Root().line, 2);  // the message command took the choice with it
  // The choice waits while the message text is revealed: down does nothing.
  Frame(kDown);
  EXPECT_EQ(LiveChoiceWindow.Showing, 0);
  Idle(10);
  ASSERT_EQ(WindowRequests.message.AllShownThisFrame, 1);
  EXPECT_EQ(LiveMessageWindow.AllShown, 0);  // no page arrow when a choice follows
  Idle(10);
  EXPECT_EQ(LiveChoiceWindow.Showing, 1);
  Frame(kDecide);  // decide is the choice's, not the message's
  Idle(1);
  EXPECT_EQ(LiveMessageWindow.Showing, 0);
  EXPECT_EQ(LiveChoiceWindow.Showing, 0);
}

// Opens a lone choice and lets its opening delay and reveal pass.
class ChoiceTest : public WindowsTest {
 protected:
  void OpenChoice(std::vector<std::string> texts, int cancelBits = 0, int options = 0, int count = -1) {
    Commands c;
    Choice(c, std::move(texts), cancelBits, options);
    if (count >= 0) c = Commands().Add({102, count | (cancelBits << 4) | (options << 8)}, 0, {"A", "B", "C"});
    RunRoot(c.List());
    Idle(8);
  }
  int Answer() const { return RootInterpreter().branchResults[0]; }
};

TEST_F(ChoiceTest, CursorWrapsAroundAndSkipsADisabledFirstChoice) {
  struct Case {
    std::vector<std::string> texts;
    int openAt;
    std::vector<ScriptedInput> keys;
    int cursorAfter;
  };
  const Case cases[] = {
      {{"A", "B", "C"}, 0, {kUp}, 2},
      {{"A", "B", "C"}, 0, {kUp, kDown}, 0},
      {{"", "B", "C"}, 1, {kUp}, 2},        // the empty first choice has no line height
      {{"A", "", "C"}, 0, {kDown}, 1},      // an empty later choice is selectable
  };
  for (const Case& k : cases) {
    Restart();
    OpenChoice(k.texts);
    ASSERT_EQ(LiveChoiceWindow.Showing, 1);
    EXPECT_EQ(LiveChoiceWindow.Cursor, k.openAt);
    for (const ScriptedInput& key : k.keys) Frame(key);
    EXPECT_EQ(LiveChoiceWindow.Cursor, k.cursorAfter);
    EXPECT_EQ(WindowRequests.choice.ShownCursor, k.cursorAfter);
  }
}

TEST_F(ChoiceTest, StartCursorIsClampedAndReset) {
  Sys(7) = 5;
  OpenChoice({"A", "B", "C"});
  EXPECT_EQ(LiveChoiceWindow.Cursor, 2);
  EXPECT_EQ(Sys(7), 0);
  Frame(kDecide);
  EXPECT_EQ(Answer(), 4);
}

TEST_F(ChoiceTest, KeysAnswerByTheirOptions) {
  struct Case {
    int cancelBits, options;
    ScriptedInput key;
    int answer;  // -1: still open
  };
  const Case cases[] = {
      {0, 0, kDecide, 2},
      {0, 0, kCancel, -1},       // no cancel index
      {1, 0, kCancel, -1},       // -1: the cancel key does nothing
      {3, 0, kCancel, 3},        // the second choice
      {0, 1, {.left = true}, 100},
      {0, 0, {.left = true}, -1},
      {0, 2, {.right = true}, 101},
      {0, 1, {.right = true}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.cancelBits << " " << k.options);
    Restart();
    OpenChoice({"A", "B", "C"}, k.cancelBits, k.options);
    ASSERT_EQ(LiveChoiceWindow.Showing, 1);
    Frame(k.key);
    if (k.answer == -1) {
      EXPECT_EQ(LiveChoiceWindow.Showing, 1);
      EXPECT_TRUE(Root().waitMessage);
    } else {
      EXPECT_EQ(LiveChoiceWindow.Showing, 0);
      EXPECT_EQ(Answer(), k.answer);
      EXPECT_FALSE(Root().waitMessage);
    }
  }
}

TEST_F(ChoiceTest, CloseCommandAnswersByOptionFour) {
  for (auto [options, answer] : {std::pair{4, 102}, std::pair{0, 3}}) {
    Restart();
    Sys(7) = 1;
    OpenChoice({"A", "B", "C"}, 0, options);
    RunOther({104});
    Frame();
    EXPECT_EQ(LiveChoiceWindow.Showing, 0);
    EXPECT_EQ(Answer(), answer);
  }
}

TEST_F(ChoiceTest, AllEmptyChoiceTakesItsCancelCaseAtOnce) {
  Commands c;
  Choice(c, {"", "", ""}, 4);
  Message(c, "after");
  RunRoot(c.List());
  Frame();
  EXPECT_EQ(Answer(), 4);
  EXPECT_EQ(WindowRequests.message.Text, "after");  // went on in the same frame
  EXPECT_TRUE(WindowRequests.choice.Texts.empty());
  Idle(2);
  EXPECT_EQ(LiveChoiceWindow.Visible, 0);
}

TEST_F(ChoiceTest, CountZeroLeavesTheCursorKeysIdle) {
  OpenChoice({}, 0, 0, 0);
  ASSERT_EQ(LiveChoiceWindow.Showing, 1);
  Frame(kUp);
  Frame(kDown);
  EXPECT_EQ(LiveChoiceWindow.Cursor, 0);
  // More choices counted than laid out: the ones past the lines are disabled.
  EXPECT_TRUE(LiveChoiceWindow.Disabled(7));
}

TEST_F(ChoiceTest, FrameFadesInOverFourFrames) {
  Sys(14) = 1;
  Commands c;
  Choice(c, {"A", "B"});
  RunRoot(c.List());
  Frame();
  ASSERT_EQ(LiveChoiceWindow.Showing, 1);
  while (LiveChoiceWindow.OpenDelay > 0) Frame();
  std::vector<int> alphas;
  for (int i = 0; i < 5; ++i) {
    Frame();
    alphas.push_back(LiveChoiceWindow.Alpha);
  }
  EXPECT_EQ(alphas, (std::vector<int>{64, 128, 192, 255, 255}));
}

TEST_F(ChoiceTest, MouseHoverSelectsAndClickAnswers) {
  Sys(73) = 1;
  OpenChoice({"First", "Second", "Third"});
  const ChoiceRect r = LiveChoiceWindow.ChoiceRectOf(1);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  Frame({.mouseX = x, .mouseY = y});
  EXPECT_EQ(LiveChoiceWindow.Cursor, 1);
  EXPECT_EQ(WindowRequests.choice.MouseAtOpenX, x);
  Frame({.mouseLeft = true, .mouseX = x, .mouseY = y});
  EXPECT_EQ(Answer(), 3);
}

TEST_F(ChoiceTest, ThreeWayChoiceRunsTheChosenBranch) {
  struct Case {
    std::vector<ScriptedInput> keys;
    const char* reply;
  };
  const Case cases[] = {{{kDecide}, "one"}, {{kDown, kDecide}, "two"}, {{kUp, kDecide}, "three"}, {{kCancel}, "cancelled"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.reply);
    Restart();
    Commands c;
    Message(c, "Pick");
    Choice(c, {"1", "2", "3"}, 5);  // the cancel key answers 5
    c.Add({402, 2});
    Message(c, "one", 1);
    c.Add({402, 3});
    Message(c, "two", 1);
    c.Add({402, 4});
    Message(c, "three", 1);
    c.Add({421, 5});
    Message(c, "cancelled", 1);
    c.Add({499}, 0);
    RunRoot(c.List());
    Idle(10);
    for (const ScriptedInput& key : k.keys) Frame(key);
    Idle(2);
    EXPECT_EQ(WindowRequests.message.Text, k.reply);
  }
}

// ---- Interpreters that go away -----------------------------------------------------------

TEST_F(WindowsTest, CloseAfterTheWaitingInterpreterIsGoneDeliversNothing) {
  auto gone = std::make_unique<Game_EventInterpreter>();
  WindowRequests.message.Text = "x";
  WindowRequests.message.WaitMode = 1;
  WindowRequests.message.WaitingInterpreter = gone->Id();
  WindowRequests.choice.Texts = "a\n";
  WindowRequests.choice.Count = 1;
  WindowRequests.choice.ResultSlot = 0;
  WindowRequests.choice.WaitingInterpreter = gone->Id();
  gone.reset();
  Game_EventInterpreter other;  // may reuse the slot: a new generation
  other.waitMessage = true;
  LiveMessageWindow.Close();
  LiveChoiceWindow.Close();
  TakeEndedWaits();
  EXPECT_TRUE(other.waitMessage);
  EXPECT_EQ(other.branchResults[0], 0);
}

// The wait record between the windows and the interpreters: what a close leaves reaches
// the interpreter it names when the interpreter takes the record, and only then.
TEST_F(WindowsTest, EndedWaitsReachTheirInterpreterWhenTaken) {
  struct Case {
    const char* name;
    bool choice;        // the choice window closes (answer: the cursor + 2)
    bool gone;          // the waiting interpreter is gone before the close
    int32_t download;   // -1: no download wait; else the value the record carries
    bool waitsAfter;
    int32_t answerAfter;
    int32_t downloadAfter;
  };
  const Case cases[] = {
      {"message wait ends", false, false, -1, false, 0, 1},
      {"choice answers into its slot", true, false, -1, false, 3, 1},
      {"stale id ignored", false, true, -1, true, 0, 1},
      {"stale id ignored by a choice", true, true, -1, true, 0, 1},
      {"download wait ends", false, false, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto waiter = std::make_unique<Game_EventInterpreter>();
    const InterpreterId id = waiter->Id();
    if (c.gone) waiter.reset();
    Game_EventInterpreter other;  // may reuse a gone waiter's slot: a new generation
    Game_EventInterpreter& watched = c.gone ? other : *waiter;
    watched.waitMessage = true;
    watched.waitDownload = 1;
    if (c.download >= 0) {
      LiveEventWaits().SetDownloadWait(id, c.download);
    } else if (c.choice) {
      WindowRequests.choice.Texts = "a\nb\n";
      WindowRequests.choice.Count = 2;
      WindowRequests.choice.ResultSlot = 7;
      WindowRequests.choice.WaitingInterpreter = id;
      LiveChoiceWindow.Cursor = 1;
      LiveChoiceWindow.Close();
    } else {
      WindowRequests.message.Text = "x";
      WindowRequests.message.WaitMode = 1;
      WindowRequests.message.WaitingInterpreter = id;
      LiveMessageWindow.Close();
    }
    EXPECT_TRUE(watched.waitMessage);  // nothing written into the interpreter by the window
    EXPECT_EQ(watched.waitDownload, 1);
    TakeEndedWaits();
    EXPECT_TRUE(LiveEventWaits().ended.empty());
    EXPECT_EQ(watched.waitMessage, c.waitsAfter);
    EXPECT_EQ(watched.branchResults[7], c.answerAfter);
    EXPECT_EQ(watched.waitDownload, c.downloadAfter);
  }
}

TEST_F(WindowsTest, ParallelEventStoppedWhileItsMessageShows) {
  Commands c;
  Message(c, "from a parallel event");
  SetCommon(3, c.List(), 0x03);  // parallel
  StartWorld();
  Idle(3);
  ASSERT_EQ(LiveMessageWindow.Showing, 1);
  ASSERT_FALSE(LiveEventRunner().parallelCommonEvents.empty());
  GameCommonEvents.events[3].trigger = 0;  // the event stops: its interpreter goes
  Frame();
  Idle(2);
  Frame(kDecide);
  EXPECT_EQ(LiveMessageWindow.Showing, 0);
}

// ---- Debug text --------------------------------------------------------------------------

TEST_F(WindowsTest, ValWatchOfAMapSelfVariableWithoutAMapEventReportsAndAddsNone) {
  Commands c;
  c.Add({106}, 0, {"ValWatch:ON=1100003"});
  c.Add({106}, 0, {"ValWatch:ON=1600002"});
  c.Add({106}, 0, {"PictureWatch:ON=12"});
  SetCommon(2, c.List());
  StartWorld();
  Root().StartCommonEvent(2, -1, -1);
  Frame();
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("1100003"), std::string::npos);
  EXPECT_EQ(ValWatchList.count(15000202), 1u);
  EXPECT_EQ(ValWatchList.size(), 1u);
  EXPECT_EQ(PictureWatchIds.count(12), 1u);
}

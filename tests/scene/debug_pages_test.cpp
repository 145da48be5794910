// The debug pages: the picture page's entries per page (at least one on a low screen),
// its filter, its remembered page and its miniature divisor; the variable page's columns,
// its step and its cuts; both pages close with the window and stay shut outside test play.
#include "scene/debug_pages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "display/error_box.h"
#include "display/scene_requests.h"
#include "foundation/game_files.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/screen_size.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "scene/scene.h"
#include "sound_input/input.h"
#include "text/text_fixture.h"

namespace {

// Both helpers read the whole position state, change one field and store it back, so the other
// field keeps its value.
void SetDebugPagePictureIndex(int index) {
  DebugPageState p = DebugPagePositions();
  p.PictureIndex = index;
  SetDebugPagePositions(p);
}
void SetDebugPageVariableOffset(int offset) {
  DebugPageState p = DebugPagePositions();
  p.VariableOffset = offset;
  SetDebugPagePositions(p);
}

class DebugPages : public TextKitTest {
 protected:
  // The manual clock starts at 1000 and test play is turned on, since outside it the pages stay
  // shut; cancel is held after every script.
  void SetUp() override {
    TextKitTest::SetUp();
    dxtest::UseManualClock(true, 1000);
    TestPlayFlag = 1;
    CancelAfterScript();
  }
  void TearDown() override {
    dxtest::ClearScriptedInput();
    dxtest::UseManualClock(false);
    TextKitTest::TearDown();
  }
  static void ShowPictures(int from, int to) {
    PictureShowRequest r;
    r.source = "p";
    r.show.opacity = 255;
    r.show.zoomX = r.show.zoomY = 100;
    GamePictures.ShowText(from, to, r);
  }
  // The page's polls: each list is the keys held in one poll.
  static void Script(const std::vector<std::vector<int>>& polls) {
    for (const auto& keys : polls) {
      dxtest::PushKeyState(keys);
      dxtest::PushMouseState(0);
    }
  }
  // Cancel pressed after the script, so that a page the script left open still closes.
  static void CancelAfterScript() { dxtest::HoldKeys({DX_KEY_X}); }
};

// Each case is cut at 32 bytes. A code is seven bytes, so 28 a's plus a code reach 35 and the
// whole code goes, while 25 plus 7 is exactly 32 and stays. A kana after 31 a's goes, after 29 it
// fits, and a code whose bytes are missing at the end goes as well.
TEST(DebugPageText, CutsNeverSplitACharacterOrACode) {
  const std::string code = enc::Colour(3);  // 7 bytes with its filler
  struct Case {
    const char* name;
    std::string text;
    size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {"short text stays", "abc", 32, "abc"},
      {"ASCII cut", std::string(40, 'a'), 32, std::string(32, 'a')},
      {"a kana across the cut goes", std::string(31, 'a') + "あ", 32, std::string(31, 'a')},
      {"a kana that fits stays", std::string(29, 'a') + "あ", 32, std::string(29, 'a') + "あ"},
      {"a code across the cut goes", std::string(28, 'a') + code, 32, std::string(28, 'a')},
      {"a code cut at its end stays", std::string(25, 'a') + code, 32, std::string(25, 'a') + code},
      {"a code missing its bytes goes", "ab\x01\x09", 32, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CutTextBytes(c.text, c.limit), c.expected);
  }
}

// Entries per page are the height less two line heights, divided by five line heights, at least
// one: (60 - 20) / 50 is 0 and becomes 1. The divisor is the height over 30, divided by the scale,
// also at least one: 480 gives 16, and 20 gives 0, which becomes 1.
TEST_F(DebugPages, EntriesPerPageAndTheMiniatureDivisorAreAtLeastOne) {
  struct Case {
    int height, scale, lineHeight, entries, divisor;
  };
  const Case cases[] = {
      {480, 1, 10, 9, 16},   // (480 - 20) / 50
      {600, 1, 9, 12, 20},   // (600 - 18) / 45
      {60, 1, 10, 1, 2},     // a 60-pixel screen holds no whole entry
      {20, 1, 10, 1, 1},
      {40, 2, 10, 1, 1},     // (40 / 30) / 2 is 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    ScreenHeight = c.height;
    ScreenScale = c.scale;
    EXPECT_EQ(PicturePageEntries(c.lineHeight, 1.0), c.entries);
    EXPECT_EQ(MiniatureDivisor(), c.divisor);
  }
}

// With no pictures, decide closes the page, resets the remembered index from 2 to 0, uses up every
// scripted poll and leaves no modal open.
TEST_F(DebugPages, WithNoPicturesDecideClosesThePage) {
  SetDebugPagePictureIndex(2);
  Script({{}, {DX_KEY_Z}});
  ShowPictureDebugPage();
  EXPECT_EQ(DebugPagePositions().PictureIndex, 0);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 0u);
  EXPECT_EQ(SceneRequests.modalDepth, 0);
}

TEST_F(DebugPages, ThePageIsKeptOnCancelAndLoweredToTheLastPage) {
  ShowPictures(1, 40);  // nine per page: pages 0 to 4
  struct Case {
    int pictures, kept, expected;
  };
  // Cancel keeps the remembered page unless it lies past the last one: 20 pictures at nine per
  // page span pages 0 to 2, so 3 drops to 2; 40 span pages 0 to 4, so 9 drops to 4. Each case
  // clears the 40 pictures shown above before showing its own.
  for (const Case c : {Case{40, 3, 3}, Case{20, 3, 2}, Case{40, 9, 4}}) {
    SCOPED_TRACE(c.pictures);
    GamePictures.Clear(false);
    ShowPictures(1, c.pictures);
    SetDebugPagePictureIndex(c.kept);
    Script({{}, {DX_KEY_X}});
    ShowPictureDebugPage();
    EXPECT_EQ(DebugPagePositions().PictureIndex, c.expected);
  }
}

TEST_F(DebugPages, DownPagesOnAndDecideOnTheLastPageCloses) {
  ShowPictures(1, 12);  // two pages
  SetDebugPagePictureIndex(0);
  // Down: page 1; down on the last page does nothing; cancel keeps page 1.
  Script({{}, {DX_KEY_DOWN}, {}, {DX_KEY_DOWN}, {}, {DX_KEY_X}});
  ShowPictureDebugPage();
  EXPECT_EQ(DebugPagePositions().PictureIndex, 1);
  // Decide on the last page closes the page and goes back to page 0.
  Script({{}, {DX_KEY_Z}});
  ShowPictureDebugPage();
  EXPECT_EQ(DebugPagePositions().PictureIndex, 0);
}

TEST_F(DebugPages, ShiftAtOpeningListsOnlyThePicturesUnderTheMouse) {
  ShowPictures(1, 20);
  // Only picture 20 stays at the top left, where the mouse is at opening.
  for (int id = 1; id < 20; ++id) {
    Game_Picture& far = *GamePictures.Find(id);
    far.x = far.xFrom = 400;
  }
  struct Case {
    bool shift;
    int expected;
  };
  // With shift held at opening, only picture 20, under the mouse at (2, 2), is listed on a single
  // page, so down stays at 0; without shift, the 20 pictures span three pages and down reaches 1.
  for (const Case c : {Case{true, 0}, Case{false, 1}}) {
    SCOPED_TRACE(c.shift);
    SetDebugPagePictureIndex(0);
    InputState.MouseX = 2;
    InputState.MouseY = 2;
    InputState.ShiftHeld = c.shift ? 1 : 0;
    // Filtered, the list holds one page: down does nothing, though the mouse has moved
    // over the other pictures by then.
    dxtest::SetScriptedMousePosition(true, 410, 2);
    Script({{}, {DX_KEY_DOWN}, {}, {DX_KEY_X}});
    ShowPictureDebugPage();
    dxtest::SetScriptedMousePosition(false);
    EXPECT_EQ(DebugPagePositions().PictureIndex, c.expected);
  }
}

TEST_F(DebugPages, ARowOfAnEntry) {
  ShowPictures(7, 7);
  Game_Picture& p = *GamePictures.Find(7);
  p.text.SourceText = "one\ntwo";
  // The first row holds the id, position, origin, size and the text with its line break written as
  // "\n"; the second holds opacity, angle, zoom and the frames left.
  const auto rows = PictureEntryRows(p, false);
  EXPECT_EQ(rows[0], MessageF(L"■ID: %d %s/ X:%d Y:%d [%s] サイズ=X:%d Y:%d / %s%s", 7, "", 0, 0,
                              GetMessageText(L"左上"), p.width, p.height, GetMessageText(L"文字列:"), "one\\ntwo"));
  EXPECT_EQ(rows[1], MessageF(L"　不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)", 255, 0,
                              100, 100, 0, 0));
}

TEST_F(DebugPages, ClosingTheWindowOnAPageEndsTheGame) {
  // Closing the window while either page is open ends the game: the scene becomes -1, this frame's
  // command count jumps to the limit and no modal stays open.
  for (void (*page)() : {ShowPictureDebugPage, ShowVariableDebugPage}) {
    EnterMapScene();
    CommandsThisFrame = 0;
    dxtest::SimulateWindowClose();
    page();
    dxtest::ClearWindowClose();
    EXPECT_EQ(SceneInEffect(), -1);
    EXPECT_EQ(CommandsThisFrame, kFrameCommandLimit);
    EXPECT_EQ(SceneRequests.modalDepth, 0);
  }
}

TEST_F(DebugPages, OutsideTestPlayThePagesStayShut) {
  TestPlayFlag = 0;
  // With test play off, neither page polls, so the one scripted poll's key and mouse entries, two
  // in all, are left.
  Script({{DX_KEY_X}});
  ShowPictureDebugPage();
  ShowVariableDebugPage();
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 2u);
}

TEST_F(DebugPages, AnUnattendedRunShowsEachPageOnce) {
  // Unattended, each page is shown once without polling input, and the scene stays 1.
  SetErrorBoxUnattended(true);
  SceneNumber = 1;
  Script({{DX_KEY_DOWN}});
  ShowPictureDebugPage();
  ShowVariableDebugPage();
  SetErrorBoxUnattended(false);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 2u);  // neither page polled
  EXPECT_EQ(SceneInEffect(), 1);
  EXPECT_EQ(SceneRequests.modalDepth, 0);
}

class VariablePage : public DebugPages {
 protected:
  // Type 14 gets 200 entries, type 4 a single entry named "name", and types 5 and 6 none; the ten
  // variables each hold 7.
  void SetUp() override {
    DebugPages::SetUp();
    SystemDatabase.SetTypeCount(15);
    SystemDatabase.SetDataCount(14, 200);
    SystemDatabase.SetDataCount(4, 1);
    SystemDatabase.SetDataCount(5, 0);
    SystemDatabase.SetDataCount(6, 0);
    SystemDatabase.SetDataName(4, 0, "name");
    Variables(10);
  }
  static void Variables(int count) { LiveVariables.variableSets.assign(1, std::vector<int32_t>(size_t(count), 7)); }
};

TEST_F(VariablePage, AStringVariableShowsItsFirstThirtyTwoBytes) {
  // A 40-byte string variable has to show 32 x's and never 33, and its item carries "(name)".
  LiveVariables.stringVariables.assign(1, std::string(40, 'x'));
  bool found = false;
  for (const VariablePageItem& item : LayOutVariablePage(0, 1.0, 1.0).drawn) {
    if (item.text.find(std::string(32, 'x')) == std::string::npos) continue;
    found = true;
    EXPECT_EQ(item.text.find(std::string(33, 'x')), std::string::npos);
    EXPECT_NE(item.text.find("(name)"), std::string::npos) << item.text;
  }
  EXPECT_TRUE(found);
}

TEST_F(VariablePage, ColumnsFlowRightAndStopAtTheScreensEdge) {
  Variables(200);  // five columns of 46 rows
  struct Case {
    int width, offset, step;
    bool firstHidden;
    int lastColumn;
  };
  // Both widths step by 640. At offset 640 the first items are hidden and the last column starts
  // at 960; at 800 wide the last drawn column is at 640. Every case stops at the screen's edge and
  // starts drawing at (0, 0).
  for (const Case c : {Case{640, 0, 640, false, 320}, Case{640, 640, 640, true, 960}, Case{800, 0, 640, false, 640}}) {
    SCOPED_TRACE(c.width * 10000 + c.offset);
    ScreenWidth = c.width;
    EXPECT_EQ(VariablePageStep(), c.step);
    const VariablePageLayout layout = LayOutVariablePage(c.offset, 1.0, 1.0);
    EXPECT_TRUE(layout.stoppedAtEdge);
    EXPECT_EQ(layout.hidden > 0, c.firstHidden);
    ASSERT_FALSE(layout.drawn.empty());
    EXPECT_EQ(layout.drawn.front().x, 0);
    EXPECT_EQ(layout.drawn.front().y, 0);
    EXPECT_EQ(layout.lastColumnX, c.lastColumn);
    // Every drawn row lies above 462, which is 480 less 28, plus 10.
    for (const VariablePageItem& item : layout.drawn) EXPECT_LT(item.y, 480 - 28 + 10);
  }
}

TEST_F(VariablePage, DecidePagesOnThenClosesAtTheEnd) {
  Variables(100);
  SetDebugPageVariableOffset(0);
  // 100 variables and the titles need three columns: decide shows the third, then closes.
  Script({{}, {DX_KEY_Z}, {}, {DX_KEY_X}});
  ShowVariableDebugPage();
  EXPECT_EQ(DebugPagePositions().VariableOffset, 640);
  Script({{}, {DX_KEY_Z}});
  // Decide on the last column closes the page and resets the offset to 0.
  ShowVariableDebugPage();
  EXPECT_EQ(DebugPagePositions().VariableOffset, 0);
}

TEST_F(VariablePage, XYArraysAreListedByNumberAndByName) {
  // One array is set by number and one by name; each has to be listed with its size in the form it
  // was set by.
  SetXYCellByNumber(3, 1, 4, 9, 0);
  SetXYCellByName("map", 0, 2, 1, 0);
  std::vector<std::string> texts;
  for (const VariablePageItem& item : LayOutVariablePage(0, 1.0, 1.0).drawn) texts.push_back(item.text);
  const std::string byNumber = MessageF(L"○XY[%d] = サイズ X:%d Y:%d", 3, 2, 5);
  const std::string byName = MessageF(L"○XY[\"%s\"] = サイズ X:%d Y:%d", "map", 1, 3);
  EXPECT_NE(std::find(texts.begin(), texts.end(), byNumber), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), byName), texts.end());
}

}  // namespace

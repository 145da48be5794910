// The picture command: its flags and operands as the picture list receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/debug_text.h"
#include "foundation/format_text.h"
#include "foundation/text_encoding.h"
#include "gamedata/string_variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "picture/picture_watch.h"
#include "support/event_world.h"
#include "support/headless_kit.h"

namespace {

// The low bits of the flags word pick the operation: 0 shows, 1 moves, 2 erases and 3 drops queued
// operations. Bit 24 makes the command act on an ID range, and bit 26 makes it place four corners.
constexpr uint32_t kMove = 1, kErase = 2, kDrop = 3;
constexpr uint32_t kRange = 1u << 24, kCorners = 1u << 26;
// The colour word packs r * 65536 + g * 256 + b, with 100 as the neutral value for each channel.
// For example, a word of 200, 0, 100 gives shifts of 254, -254 and 0.
constexpr int32_t kNeutral = 100 * 65536 + 100 * 256 + 100;
// The source number sits from bit 4 of the flags up, and the zoom form from bit 20 up.
constexpr uint32_t Source(uint32_t s) { return s << 4; }
constexpr uint32_t ZoomForm(uint32_t f) { return f << 20; }

// A command 150 with every argument present: opacity 255, neutral colour, zoom 100.
struct PictureCommandArgs {
  // There are 26 arguments, zero unless set. a[0] is the command code, a[1] the flags and a[2] the
  // picture ID, and the constructor also fills in opacity a[7], zoom a[10] and colour a[13].
  std::vector<int32_t> a = std::vector<int32_t>(26, 0);
  std::vector<std::string> strings;
  explicit PictureCommandArgs(uint32_t flags, int32_t id = 1) {
    a[0] = 150;
    a[1] = static_cast<int32_t>(flags);
    a[2] = id;
    a[7] = 255;
    a[10] = 100;
    a[13] = kNeutral;
  }
  PictureCommandArgs& Set(size_t i, int32_t v) {
    a[i] = v;
    return *this;
  }
  PictureCommandArgs& Name(std::string s) {
    strings = {std::move(s)};
    return *this;
  }
  // Size cuts the list short, to test commands that end before their later operands, such as the
  // colour at 13 or the delay at 14.
  PictureCommandArgs& Size(size_t n) {
    a.resize(n);
    return *this;
  }
};

class PictureCommandTest : public EventWorldTest {
 protected:
  // A show loads its file: the kit runs headless and the files exist.
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  // The kit is started once for the whole suite, so it is shut down once as well.
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    EventWorldTest::SetUp();
    RegisterCommandFamilies();
    // Each test writes three 4 by 4 PNG files into GameFolder's Data folder, because a show loads
    // its file from there.
    for (const char* name : {"a.png", "from variable.png", "sized.png"}) {
      const int soft = DxCreateSoftImage(4, 4);
      std::filesystem::create_directories(GameFolder + "Data");
      DxSaveSoftImagePng(GameFolder + "Data/" + name, soft);
      DxDeleteSoftImage(soft);
    }
  }
  // Calls row 150's handler directly and expects it to answer true. The command is a local, so
  // currentCommand is reset before it goes out of scope.
  void Run(const PictureCommandArgs& args) {
    EventCommand command;
    command.args = args.a;
    command.strings = args.strings;
    in_.currentCommand = &command;
    ASSERT_TRUE(FindCommandRow(150).handler(in_));
    in_.currentCommand = nullptr;
  }
  void Show(int32_t id, int32_t x = 0) { Run(PictureCommandArgs(0, id).Name("a.png").Set(8, x)); }
  std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    for (const Game_Picture& p : GamePictures.pictures) ids.push_back(p.id);
    return ids;
  }
  // Looks the picture up by ID, and the test fails if it is absent.
  Game_Picture& Picture(int32_t id) {
    Game_Picture* p = GamePictures.Find(id);
    EXPECT_NE(p, nullptr) << id;
    return *p;
  }

  Game_EventInterpreter in_;
};

TEST_F(PictureCommandTest, RangesAreOrderedForEveryOperation) {
  // With the range bit, IDs 20 and 10 (from a[15]) are put in order, so all eleven pictures 10 to
  // 20 are shown.
  Run(PictureCommandArgs(kRange, 20).Name("a.png").Set(15, 10));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  // Move: second ID in args[15]; erase in args[6]; the drop of queued operations in args[3].
  Run(PictureCommandArgs(kMove | kRange, 12).Set(15, 11).Set(8, 40));
  EXPECT_EQ(Picture(11).x, 40);
  EXPECT_EQ(Picture(12).x, 40);
  EXPECT_EQ(Picture(13).x, 0);
  // An erase takes its second ID from a[6], so pictures 19 and 20 are erased.
  Run(PictureCommandArgs(kErase | kRange, 20).Set(6, 19));
  EXPECT_TRUE(Picture(19).erased);
  EXPECT_TRUE(Picture(20).erased);
  EXPECT_FALSE(Picture(18).erased);
  // Without the range bit only the first ID is touched, whatever the second operand says.
  Run(PictureCommandArgs(kErase, 10).Set(6, 18));
  EXPECT_TRUE(Picture(10).erased);
  EXPECT_FALSE(Picture(11).erased);
}

TEST_F(PictureCommandTest, ColourWordsAndOperands) {
  struct Case {
    int32_t word, r, g, b;
    int32_t shiftR, shiftG, shiftB;
  } cases[] = {
      {1 << 25, 250, -5, 100, 254, -254, 0},        // operands clamped to 0..200
      {200 * 65536 + 0 * 256 + 100, 0, 0, 0, 254, -254, 0},  // a packed word as given
      {kNeutral, 7, 7, 7, 0, 0, 0},
  };
  // Bit 25 of the colour word switches to the operands in a[16..18], each clamped to 0..200. In
  // the first case, 250 becomes 200 and gives 254, -5 becomes 0 and gives -254, and 100 gives 0.
  for (const Case& c : cases) {
    Run(PictureCommandArgs(0, 1).Name("a.png").Set(13, c.word).Set(16, c.r).Set(17, c.g).Set(18, c.b));
    EXPECT_EQ(Picture(1).colourR, c.shiftR) << c.word;
    EXPECT_EQ(Picture(1).colourG, c.shiftG) << c.word;
    EXPECT_EQ(Picture(1).colourB, c.shiftB) << c.word;
  }
  // A command of 13 arguments has no colour: neutral.
  Run(PictureCommandArgs(0, 2).Name("a.png").Set(13, 1 << 25).Size(13));
  // Only 13 arguments remain, so a[13] is gone and the picture keeps the neutral shift of 0.
  EXPECT_EQ(Picture(2).colourR, 0);
}

TEST_F(PictureCommandTest, ZoomForms) {
  struct Case {
    uint32_t form;
    double showX, showY;  // a show from the defaults
    double moveX, moveY;  // then a move of a picture at 120 x 130
  } cases[] = {
      {0, 150, 150, 150, 150}, {1, 100, 150, 100, 150}, {2, 150, 100, 150, 100},
      {3, 150, 70, 150, 70},   {4, 100, 100, 120, 130},
  };
  for (const Case& c : cases) {
    // Clear(false) empties the list so that every case shows picture 1 again.
    GamePictures.Clear(false);
    // The show uses a[10] = 150 and a[19] = 70. Form 0 gives 150 to both axes, form 1 only to Y,
    // form 2 only to X, form 3 gives X and Y apart, and form 4 leaves the default 100.
    Run(PictureCommandArgs(ZoomForm(c.form)).Name("a.png").Set(10, 150).Set(19, 70));
    EXPECT_EQ(Picture(1).zoomX, c.showX) << c.form;
    EXPECT_EQ(Picture(1).zoomY, c.showY) << c.form;
    // Form 3 first puts the picture at 120 by 130. A move in form 4 then keeps that zoom, while
    // the other forms give the same values as the show.
    Run(PictureCommandArgs(ZoomForm(3)).Name("a.png").Set(10, 120).Set(19, 130));
    Run(PictureCommandArgs(kMove | ZoomForm(c.form)).Set(10, 150).Set(19, 70));
    EXPECT_EQ(Picture(1).zoomX, c.moveX) << c.form;
    EXPECT_EQ(Picture(1).zoomY, c.moveY) << c.form;
  }
}

TEST_F(PictureCommandTest, OperandsComeThroughVariables) {
  ::SetVariable(testsupport::Var(1), 33);
  ::SetVariable(testsupport::Var(2), 5);
  // Operands that name variables are read through them, giving ID 5 and x 33, while y stays the
  // plain 12.
  Run(PictureCommandArgs(0, testsupport::Var(2)).Name("a.png").Set(8, testsupport::Var(1)).Set(9, 12));
  ASSERT_EQ(Ids(), std::vector<int32_t>{5});
  EXPECT_EQ(Picture(5).x, 33);
  EXPECT_EQ(Picture(5).y, 12);
}

TEST_F(PictureCommandTest, MoveOfAnAbsentIdDoesNothingAndAMoveRecordsItsPlace) {
  Show(1);
  // A move of an absent ID neither creates picture 2 nor touches picture 1.
  Run(PictureCommandArgs(kMove, 2).Set(8, 50));
  EXPECT_EQ(Ids(), std::vector<int32_t>{1});
  in_.line = 6;
  in_.commonEventId = 3;
  Run(PictureCommandArgs(kMove, 1).Set(8, 50).Set(3, 10));
  EXPECT_EQ(Picture(1).x, 50);
  EXPECT_EQ(Picture(1).framesTotal, 10);
  EXPECT_EQ(Picture(1).moveLocation, (std::array<int32_t, 4>{GameMap.mapId, -1, 3, 6}));
}

TEST_F(PictureCommandTest, EraseKeepsTheColourWhileItFades) {
  Run(PictureCommandArgs(0).Name("a.png").Set(13, 200 * 65536 + 100 * 256 + 100));
  // An erase over 30 frames only starts the fade, and the colour shift of 254 stays while it runs.
  Run(PictureCommandArgs(kErase).Set(3, 30));
  EXPECT_TRUE(Picture(1).erasing);
  EXPECT_FALSE(Picture(1).erased);
  EXPECT_EQ(Picture(1).colourR, 254);
  // A second erase changes nothing.
  Run(PictureCommandArgs(kErase).Set(3, 0));
  EXPECT_FALSE(Picture(1).erased);
}

TEST_F(PictureCommandTest, DelaysQueueAndTheDropCancelsThem) {
  Show(1, 10);
  // A delay of 5 in a[14] queues the move, so x stays at 10 for now.
  Run(PictureCommandArgs(kMove).Set(8, 90).Set(14, 5));
  ASSERT_EQ(Picture(1).delayedOps.size(), 1u);
  EXPECT_EQ(Picture(1).x, 10);
  // The drop empties both queues, so eight updates later the move never happens.
  Run(PictureCommandArgs(kDrop));
  EXPECT_TRUE(Picture(1).delayedOps.empty());
  EXPECT_TRUE(Picture(1).delayedStringArgs.empty());
  for (int i = 0; i < 8; ++i) GamePictures.Update();
  EXPECT_EQ(Picture(1).x, 10);
  // A command of 14 arguments has no delay: the move acts at once.
  Run(PictureCommandArgs(kMove).Set(8, 70).Size(14));
  EXPECT_EQ(Picture(1).x, 70);
  EXPECT_TRUE(Picture(1).delayedOps.empty());
  // The erase's delay is args[4].
  Run(PictureCommandArgs(kErase).Set(4, 2));
  EXPECT_EQ(Picture(1).delayedOps.size(), 1u);
  EXPECT_FALSE(Picture(1).erasing);
}

TEST_F(PictureCommandTest, SourcesAndPlacementOptions) {
  ::SetStringVariable(3000004, "from variable.png");
  // Source 1 takes the file name from the string variable named in a[12]. Source 3 is sized by
  // a[4] and a[5], source 4 takes a variable name and is sized, and source 2 shows the string as
  // text.
  Run(PictureCommandArgs(Source(1)).Set(12, 3000004));
  EXPECT_EQ(Picture(1).sourceName, "from variable.png");
  EXPECT_FALSE(Picture(1).isSized);
  Run(PictureCommandArgs(Source(3), 2).Name("sized.png").Set(4, 40).Set(5, 30));
  EXPECT_TRUE(Picture(2).isSized);
  EXPECT_EQ(Picture(2).sourceName, "sized.png");
  Run(PictureCommandArgs(Source(4), 3).Set(12, 3000004));
  EXPECT_TRUE(Picture(3).isSized);
  Run(PictureCommandArgs(Source(2), 4).Name("Hello").Set(8, 16));
  EXPECT_TRUE(Picture(4).isText);
  EXPECT_EQ(Picture(4).text.SourceText, "Hello");
  EXPECT_EQ(Picture(4).x, 16);

  // Bits 8 and 9 give blend type 3, and bit 25 links the picture to the scroll. Below, bit 27 sets
  // tile edges and bits 12 and up give anchor 2.
  Run(PictureCommandArgs(0x3u << 8 | 1u << 25, 5).Name("a.png"));
  EXPECT_TRUE(Picture(5).scrollLinked);
  EXPECT_FALSE(Picture(5).tileEdges);
  EXPECT_EQ(Picture(5).blendType, 3);
  Run(PictureCommandArgs(1u << 27 | 2u << 12, 6).Name("a.png"));
  EXPECT_TRUE(Picture(6).tileEdges);
  EXPECT_EQ(Picture(6).anchor, 2);
}

TEST_F(PictureCommandTest, TheSameFlagAddsToThePosition) {
  Show(1, 30);
  // Bit 16 makes the operands relative, so 30 + 5 gives 35.
  Run(PictureCommandArgs(kMove | 1u << 16).Set(8, 5));
  EXPECT_EQ(Picture(1).x, 35);
}

TEST_F(PictureCommandTest, FourCornerShowAndMove) {
  // The corner x values come from a[8], a[20], a[22] and a[24], and the y values from a[9], a[21],
  // a[23] and a[25].
  Run(PictureCommandArgs(kCorners)
          .Name("a.png")
          .Set(8, 1).Set(9, 2).Set(20, 3).Set(21, 4).Set(22, 5).Set(23, 6).Set(24, 7).Set(25, 8));
  Game_Picture& p = Picture(1);
  EXPECT_TRUE(p.fourCorner);
  EXPECT_EQ(p.cornerX, (std::array<double, 4>{1, 3, 5, 7}));
  EXPECT_EQ(p.cornerY, (std::array<double, 4>{2, 4, 6, 8}));
  // A relative move adds 10 to each corner, so x 1, 3, 5 and 7 become 11, 13, 15 and 17.
  Run(PictureCommandArgs(kMove | kCorners | 1u << 16)
          .Set(8, 10).Set(9, 10).Set(20, 10).Set(21, 10).Set(22, 10).Set(23, 10).Set(24, 10).Set(25, 10));
  EXPECT_EQ(Picture(1).cornerX, (std::array<double, 4>{11, 13, 15, 17}));
}

TEST_F(PictureCommandTest, WatchedPicturesAreLogged) {
  // Only IDs in PictureWatchIds are logged while the debug window is open. The range 1 to 10 with
  // delay 3 logs picture 5 along with the map event and line, and 50 lies outside the range.
  DebugWindowOpen = 1;
  PictureWatchIds = {5, 50};
  in_.mapEventId = 4;
  in_.line = 2;
  Run(PictureCommandArgs(kRange, 1).Name("a.png").Set(15, 10).Set(14, 3));
  Run(PictureCommandArgs(kDrop, 5));
  const std::string log = WideToUtf8(DebugText.c_str());
  const std::string m = std::string(GetMessageText(L"New")) + "(" + GetMessageText(L"D") + "3)>\r\n     -->[MapEv4/" +
                        FormatMessageText(GetMessageText(L"%d行]"), 2);
  EXPECT_NE(log.find("# PictureWatch=> 5 <" + m), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("# PictureWatch=> 5 <") + GetMessageText(L"Delay Reset") + ">"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("=> 50"), std::string::npos) << log;
  // Both globals are set back, since other tests share them.
  DebugWindowOpen = 0;
  PictureWatchIds.clear();
}

}  // namespace

// The variable-plus command: its frame (operators, limit, indirect target, categories that
// store nothing) and the character and position readings on a small map: a 10 x 8 tile
// map of three layers with a wall tile at (3, 2) and an autotile at (5, 5).
#include <gtest/gtest.h>

#include <climits>

#include "gamedata/basic_settings.h"
#include "gamedata/data_file.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/commands_variable_plus.h"
#include "map/game_player.h"
#include "map/map_units.h"
#include "map/map_view.h"
#include "picture/picture_list.h"
#include "support/event_world.h"

namespace {

constexpr int32_t kTarget = 2000001;  // normal variable 1
// 777 is loaded into the target ahead of each query, so a reading that stores nothing shows up as
// 777 and not as the previous answer.
constexpr int32_t kSentinel = 777;
constexpr int kWallChip = 40;         // cell value 8
constexpr int kAutotileCell = 600000;  // autotile 5

// The operator sits in bits 8 to 11 and the category in bits 12 to 15, with the extra bits below.
// For example, Flags(3, 1) = 0x3100. PositionFlags adds k from bit 16 up and 0x20 for half
// positions.
constexpr int32_t Flags(int category, int op = 0, int32_t extra = 0) { return extra | (op << 8) | (category << 12); }
constexpr int32_t PositionFlags(int k, bool half) { return Flags(2, 0, (k << 16) | (half ? 0x20 : 0)); }

// The fixture builds a 10 x 8 map of three layers. Cell [3][2] of layer 0 holds the wall, and
// [5][5] of layer 1 the autotile. Chip 40 gets attributes 0xF and tag 9.
class VariablePlusTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    RegisterVariablePlusCommands();
    ChipSize = 32;
    ViewWidth = 640;
    ViewHeight = 480;
    MakeMap(10, 8, 3);
    // The layer stores the chip number less 32, which is 8 for the wall. The readings below answer
    // 40.
    GameMap.mapData.layers[0][3][2] = kWallChip - 32;
    GameMap.mapData.layers[1][5][5] = kAutotileCell;
    GameMap.chipAttributes[kWallChip] = 0xF;
    GameMap.chipTags[kWallChip] = 9;
    *GameBasicSettings.HalfHeightCharacters = 1;
    *GameBasicSettings.CharacterDirections = 8;
    GamePlayer.x = 4;  // tile (2, 2), beside the wall
    GamePlayer.y = 4;
    // The tilemap is dropped so that autotile queries run without one.
    MapSceneView().tilemap.reset();
    // The warning is re-armed before every test, since one report uses it up for the rest of the
    // run.
    variable_plus::ArmOutOfMapWarning();
    TestPlayFlag = 1;
    DataTextIsUtf8 = 1;  // chip numbers as they stand
    // Variable set 0 is sized to 10 so that normal variables 1 and 5, used by the tests, exist.
    LiveVariables.variableSets[0].resize(10);
  }
  void TearDown() override {
    TestPlayFlag = 0;
    EventWorldTest::TearDown();
  }
  static void MakeMap(int w, int h, int layers) {
    GameMap.mapWidth = w;
    GameMap.mapHeight = h;
    GameMap.mapData.layerCount = layers;
    // Every layer's cells start at the same fill value, 100000.
    GameMap.mapData.layers.assign(static_cast<size_t>(layers), IntTable(static_cast<size_t>(w), IntList(static_cast<size_t>(h), 100000)));
    // Sixty-four entries keep chip 40 inside both lists. A later test shrinks them to 40 to read
    // past the end.
    GameMap.chipAttributes.assign(64, 0);
    GameMap.chipTags.assign(64, 0);
  }

  // Runs one command 124 and answers what the target holds afterwards.
  int32_t Run(int32_t flags, int32_t a3, int32_t a4 = 0, int32_t target = kTarget) {
    // The arguments are the code, the target, the flags, then a3 and a4. The handler is found
    // through the command table, so the registered command 124 is the one that runs.
    command_.args = {124, target, flags, a3, a4};
    in_.currentCommand = &command_;
    const CommandRow& row = FindCommandRow(124);
    EXPECT_NE(row.handler, nullptr);
    // If the row has no handler, the EXPECT records a failure, and the call is skipped instead of
    // crashing.
    if (row.handler != nullptr) row.handler(in_);
    return LiveVariables.GetVariable(target);
  }
  int32_t Character(int32_t code, int32_t item) {
    LiveVariables.SetVariable(kTarget, kSentinel);
    return Run(Flags(1), code, item);
  }
  int32_t Position(int32_t x, int32_t y, int k, bool half = false) {
    LiveVariables.SetVariable(kTarget, kSentinel);
    return Run(PositionFlags(k, half), x, y);
  }
  // Positions are in half tiles and real coordinates are x * ChipSize * 2. Event(id, 2, 2) stands
  // at real 128, on tile (1, 1).
  Game_Event& Event(int id, int x, int y) {
    Game_Event& e = AddEvent(id, testsupport::Commands().List(), 0, x, y);
    e.realX = x * ChipSize * 2;
    e.realY = y * ChipSize * 2;
    e.tallCollision = false;
    return e;
  }

  Game_EventInterpreter in_;
  EventCommand command_;
};

// ---- The frame -----------------------------------------------------------------------

TEST(VariablePlusOperators, CombineTable) {
  struct Case {
    int op;
    int32_t t, r, want;
  };
  // Operator 1 sums to 2100000000 and is held at 2000000000; operator 2 is held the same way at
  // -2000000000. Division takes a divisor of 0 as 1 and truncates toward zero. The remainder has
  // the sign of T, and a divisor of 0 gives 0. Operator 8 takes the absolute value of R, so
  // INT_MIN becomes 2000000000.
  const Case cases[] = {
      {0, 5, -9, -9},
      {1, 1900000000, 200000000, 2000000000},
      {2, -1900000000, 200000000, -2000000000},
      {3, 100000, 100000, 2000000000},
      {4, 7, 0, 7},                  // R = 0 counts as 1
      {4, -7, 2, -3},                // toward zero
      {4, INT_MIN, -1, 2000000000},  // no trap: 64 bits, limited
      {5, -7, 2, -1},                // sign of T
      {5, 7, 0, 0},
      {5, INT_MIN, -1, 0},
      {6, 3, 8, 8},
      {7, 3, 8, 3},
      {8, 99, -3, 3},
      {8, 5, INT_MIN, 2000000000},
  };
  for (const Case& c : cases) {
    int32_t out = 0;
    ASSERT_TRUE(variable_plus::Combine(c.op, c.t, c.r, out)) << c.op;
    EXPECT_EQ(out, c.want) << "op " << c.op << " t " << c.t << " r " << c.r;
  }
  // Operators 9 to 15 return false, so the caller stores nothing.
  for (int op = 9; op <= 15; ++op) {
    int32_t out = 0;
    EXPECT_FALSE(variable_plus::Combine(op, 1, 2, out)) << op;
  }
}

TEST_F(VariablePlusTest, FrameLimitsStoresIndirectlyAndIgnoresOtherCategories) {
  // R: the map width (category 3, kind 15) = 10.
  LiveVariables.SetVariable(kTarget, 1999999995);
  // The map width is 10, so 1999999995 + 10 is held at 2000000000. With extra bit 0x1 the limit is
  // 999999 instead.
  EXPECT_EQ(Run(Flags(3, 1), 15), 2000000000);
  LiveVariables.SetVariable(kTarget, 1999999995);
  EXPECT_EQ(Run(Flags(3, 1, 0x1), 15), 999999);
  LiveVariables.SetVariable(kTarget, -5);
  EXPECT_EQ(Run(Flags(3, 8), 15), 10) << "absolute value of R whatever T is";

  // Categories 0 and 5 leave the target at 777 and ask for no map refresh.
  for (int category : {0, 5}) {
    GameMap.refreshRequested = false;
    LiveVariables.SetVariable(kTarget, kSentinel);
    EXPECT_EQ(Run(Flags(category), 15), kSentinel) << category;
    EXPECT_FALSE(GameMap.refreshRequested) << category;
  }
  GameMap.refreshRequested = false;
  // Operator 9 stores nothing, yet category 3 still requests a refresh. Clearing the request
  // before this call makes that visible.
  EXPECT_EQ(Run(Flags(3, 9), 15), kSentinel) << "operators 9 to 15 store nothing";
  EXPECT_TRUE(GameMap.refreshRequested);

  // Indirect: the variable holds 5, the normal variable 5 is read and written.
  LiveVariables.SetVariable(kTarget, 5);
  LiveVariables.SetVariable(2000005, 4);
  // Bit 0x10 makes the target indirect: normal variable 5 goes from 4 to 14, and the holder keeps
  // its 5.
  Run(Flags(3, 1, 0x10), 15);
  EXPECT_EQ(LiveVariables.GetVariable(2000005), 14);
  EXPECT_EQ(LiveVariables.GetVariable(kTarget), 5);
}

// ---- Category 1 ----------------------------------------------------------------------

TEST_F(VariablePlusTest, TilePositionsWrapIntoTheMap) {
  struct Case {
    int x, width, item;
    int32_t want;
  };
  // Item 2 wraps the raw half-tile position into twice the width: -3 on width 10 gives 17, and 7
  // on width 1 gives 1. With width 0 the position comes back as it stands.
  const Case cases[] = {
      {7, 10, 0, 3}, {-3, 10, 0, 9}, {-3, 10, 2, 17}, {7, 1, 0, 0}, {7, 1, 2, 1},
      {7, 0, 0, 3},  {-3, 0, 2, -3},  // no map: the position as it stands
  };
  for (const Case& c : cases) {
    GameMap.mapWidth = c.width;
    GamePlayer.x = c.x;
    EXPECT_EQ(Character(-2, c.item), c.want) << "x " << c.x << " width " << c.width << " item " << c.item;
  }
  // The loop ended with a width of 0, so this query runs with no map.
  EXPECT_EQ(Character(-2, 11), 0) << "near the screen needs a map";
  EXPECT_EQ(Character(-9, 0), -1) << "no such character";
}

TEST_F(VariablePlusTest, ErasedMapEventFromVersion321) {
  Game_Event& e = Event(4, 2, 2);
  e.erased = true;
  e.spriteOption = 0;
  e.pattern = 2;
  // Under version 320 these four items answer for an erased event; from 321 they answer -1.
  for (int item : {12, 13, 16, 20}) {
    GameDataVersion = 320;
    EXPECT_NE(Character(4, item), -1) << item;
    GameDataVersion = 321;
    EXPECT_EQ(Character(4, item), -1) << item;
  }
  GameDataVersion = 321;
  EXPECT_EQ(Character(4, 10), 4) << "other items still answer";
}

TEST_F(VariablePlusTest, ShownPatternAndMovingFlag) {
  *GameBasicSettings.AnimationPatterns = 5;
  struct Case {
    int16_t option;
    bool moving;
    int32_t pattern, moved;
  };
  // Option -1 shows pattern 0. Option 0 shows the stored pattern 2 whether moving or not. Option 1
  // shows 0 when still and 3 when moving. Option 2 shows 2 when still and 7 when moving, and
  // option 3 shows 0. Item 17 follows the moving flag in every case.
  const Case cases[] = {
      {-1, false, 0, 0}, {0, false, 2, 0}, {0, true, 2, 1}, {1, false, 0, 0},
      {1, true, 3, 1},   {2, false, 2, 0}, {2, true, 7, 1}, {3, true, 0, 1},
  };
  for (const Case& c : cases) {
    GamePlayer.spriteOption = c.option;
    GamePlayer.pattern = 2;
    GamePlayer.wasMoving = c.moving;
    EXPECT_EQ(Character(-2, 16), c.pattern) << c.option << " " << c.moving;
    EXPECT_EQ(Character(-2, 17), c.moved) << c.option << " " << c.moving;
  }
  GamePlayer.wasMoving = false;
  // For the player, a second-pixel move counts as moving even though its flag is clear.
  GamePlayer.pixelMovedY2 = 3;
  EXPECT_EQ(Character(-2, 17), 1) << "the player counts its second pixel move";

  Game_Event& e = Event(6, 2, 2);
  // The same field on a map event does not count; its first-pixel move does. An event with no
  // active page answers 0 for both items.
  e.pixelMovedY2 = 3;
  EXPECT_EQ(Character(6, 17), 0) << "a map event does not";
  e.pixelMovedX1 = 1;
  EXPECT_EQ(Character(6, 17), 1);
  e.pageIndex = -1;
  EXPECT_EQ(Character(6, 17), 0) << "no active page";
  EXPECT_EQ(Character(6, 16), 0);
}

TEST_F(VariablePlusTest, PassableDirectionsBesideAWall) {
  *GameBasicSettings.CharacterDirections = 4;
  // The wall at (3, 2) lies to the player's right, so bit 4 is missing. With eight directions,
  // bits 16 and 64 are added.
  EXPECT_EQ(Character(-2, 30), 1 + 2 + 8);
  *GameBasicSettings.CharacterDirections = 8;
  EXPECT_EQ(Character(-2, 30), 1 + 2 + 8 + 16 + 64);
}

TEST_F(VariablePlusTest, ContactWidthsAndZoomedScreenPosition) {
  Game_Event& e = Event(3, 2, 2);
  // Items 14 and 15 read bytes 1 and 2 of the page's extra settings.
  e.page.extraSettings = {0, 2, 1};
  EXPECT_EQ(Character(3, 14), 2);
  EXPECT_EQ(Character(3, 15), 1);
  e.page.extraSettings = {0, 2};
  EXPECT_EQ(Character(3, 14), 0) << "fewer than three bytes";
  EXPECT_EQ(Character(-2, 14), 0) << "map events only";

  GameMap.zoomCenterX = 100;
  const int32_t sx = GamePlayer.ScreenX(false);
  for (int zoom : {100, 200, 0, -50}) {
    GameMap.zoomPercent = zoom;
    // The screen X is scaled about the zoom centre. At zoom 0 it sits on the centre, 100, and at
    // zoom 200 it lies twice as far from it.
    EXPECT_EQ(Character(-2, 28), sx + (sx - 100) * (zoom - 100) / 100) << zoom;
  }
}

// ---- Category 2 ----------------------------------------------------------------------

TEST_F(VariablePlusTest, BlockedByTilesAndEvents) {
  struct Case {
    int x, y;
    bool half;
    int tall;
    int32_t k2;
  };
  // The wall blocks whatever the tall value. An open tile is blocked only when the tall value is
  // neither 0 nor 1, as with 2. Half positions pass through the same test: (6, 4) is blocked and
  // (6, 3) is not.
  const Case cases[] = {
      {3, 2, false, 1, 1}, {3, 2, false, 0, 1}, {2, 2, false, 1, 0}, {2, 2, false, 0, 0},
      {2, 2, false, 2, 1},  // another tall-collision value counts as blocked
      {6, 4, true, 1, 1},  {6, 3, true, 1, 0},  {7, 5, true, 0, 1},
  };
  for (const Case& c : cases) {
    *GameBasicSettings.HalfHeightCharacters = static_cast<int8_t>(c.tall);
    EXPECT_EQ(Position(c.x, c.y, 2, c.half), c.k2) << c.x << "," << c.y << " half " << c.half << " tall " << c.tall;
  }
  *GameBasicSettings.HalfHeightCharacters = 1;
  Game_Event& e = Event(2, 2, 6);  // tile (1, 3)
  e.graphicName = "someone.png";
  // Kind 2 looks only at tiles, so the event's tile reads 0. Kind 3 counts the event as blocking.
  EXPECT_EQ(Position(1, 3, 2), 0);
  EXPECT_EQ(Position(1, 3, 3), 1) << "the event blocks";
  EXPECT_EQ(Position(2, 7, 3, true), 1) << "the event stands on the row below its position";
  // Kind 1 answers 2 where an event stands. The half position (3, 6) beside it answers -1.
  EXPECT_EQ(Position(1, 3, 1), 2) << "the event on the tile";
  EXPECT_EQ(Position(2, 6, 1, true), 2);
  EXPECT_EQ(Position(3, 6, 1, true), -1);
}

TEST_F(VariablePlusTest, PassableDirectionsOfAPosition) {
  EXPECT_EQ(Position(2, 2, 20), 1 + 2 + 8) << "the wall to the right";
  EXPECT_EQ(Position(4, 2, 20), 1 + 4 + 8) << "the wall to the left";
  // The corner loses bits 1 and 2 to the map's edges.
  EXPECT_EQ(Position(0, 0, 20), 4 + 8) << "the map's corner";
}

TEST_F(VariablePlusTest, LayersTagsAndAttributesBeyondWhatTheMapHolds) {
  GameMap.mapData.layers[2][3][2] = kWallChip - 32;
  // Kind 5 finds the wall on layer 2 and answers chip 40, not the stored 8.
  EXPECT_EQ(Position(3, 2, 5), kWallChip);
  EXPECT_EQ(Position(3, 2, 24), 0) << "three layers: no layer 3";
  EXPECT_EQ(Position(3, 2, 26), 0);
  EXPECT_EQ(Position(3, 2, 28), 0) << "no attribute flags of a missing layer";
  EXPECT_EQ(Position(3, 2, 4), kWallChip) << "the top non-empty layer";
  EXPECT_EQ(Position(3, 2, 8), 9);
  EXPECT_EQ(Position(6, 5, 8, true), 9);

  // Chip numbers beyond the tile set's lists.
  GameMap.chipTags.resize(kWallChip);
  GameMap.chipAttributes.resize(kWallChip);
  EXPECT_EQ(Position(3, 2, 8), 0);
  EXPECT_EQ(Position(6, 4, 0, true), 0);
  EXPECT_EQ(Position(3, 2, 17), -1);
  EXPECT_EQ(Position(3, 2, 0), 0);

  MakeMap(10, 8, 5);
  GameMap.mapData.layers[3][1][1] = kWallChip - 32;
  GameMap.chipTags[kWallChip] = 4;
  // On five layers, attributes 0x10 and 0x80 read back through kind 28 as 1 + 16.
  GameMap.chipAttributes[kWallChip] = 0x10 | 0x80;
  EXPECT_EQ(Position(1, 1, 24), kWallChip);
  EXPECT_EQ(Position(1, 1, 26), 4);
  EXPECT_EQ(Position(1, 1, 28), 1 + 16);
}

TEST_F(VariablePlusTest, AutotileQueriesWithoutATilemap) {
  // With no tilemap, every autotile query from 11 to 16 answers -1.
  for (int k = 11; k <= 16; ++k) EXPECT_EQ(Position(5, 5, k), -1) << k;
}

TEST_F(VariablePlusTest, EventUnderAScreenPoint) {
  // Two events share tile (1, 1). Id 3 was added last, and it is the one each hit reports.
  Event(5, 2, 2);  // tile (1, 1): pixels 32..63
  Game_Event& low = Event(3, 2, 2);
  struct Case {
    int x, y, k;
    int32_t want;
  };
  // The collision is not tall, so y 36 (upper half) misses. Byte 1 = 1 widens kind 151, so x 20
  // and y 70 hit while y 80 still misses.
  const Case cases[] = {
      {40, 50, 150, 3}, {40, 36, 150, -1},  // the upper half misses
      {20, 50, 150, -1}, {20, 50, 151, 3},  // widened by r1
      {40, 70, 151, 3}, {40, 80, 151, -1},
  };
  low.page.extraSettings = {0, 1, 1};
  for (const Case& c : cases) EXPECT_EQ(Position(c.x, c.y, c.k), c.want) << c.x << "," << c.y << " k " << c.k;
  // With a tall collision, the upper half at y 36 hits as well.
  low.tallCollision = true;
  EXPECT_EQ(Position(40, 36, 150), 3);
  EXPECT_EQ(Position(40, 36, 152), 1);
  EXPECT_EQ(Position(40, 36, 154), 2);
  EXPECT_EQ(Position(40, 36, 161), 40);
  EXPECT_EQ(Position(40, 36, 156), kNoPictureId) << "no picture";
  EXPECT_EQ(Position(40, 36, 157), kNoPictureId);
}

TEST_F(VariablePlusTest, DefinedAnswersWithoutAMapOrZoom) {
  Event(3, 2, 2);
  struct Case {
    int width, zoom, k;
    int32_t want;
  };
  // Each zoom of 0 or below and each map width of 0 gives a fixed answer, not a division by the
  // zoom. Width 1 still reads 8 for kind 161.
  const Case cases[] = {
      {10, 0, 150, -1}, {10, 0, 151, -1}, {10, 0, 152, 0}, {10, 0, 155, 0}, {10, -5, 161, 0},
      {0, 100, 150, -1}, {0, 100, 153, 0}, {0, 100, 162, 0}, {1, 100, 161, 8},
      {10, 0, 22, 0},  // the cell's screen X under a zoom of 0 is the zoom centre
  };
  for (const Case& c : cases) {
    GameMap.mapWidth = c.width;
    GameMap.zoomPercent = c.zoom;
    EXPECT_EQ(Position(40, 50, c.k), c.want) << "width " << c.width << " zoom " << c.zoom << " k " << c.k;
  }
  GameMap.mapWidth = 10;
  GameMap.zoomPercent = 200;
  GameMap.zoomCenterX = 0;
  // Under zoom 200 with the centre at 0, the cell's screen X is doubled: (32 + 16) * 2 = 96.
  EXPECT_EQ(Position(1, 0, 22), (64 / 2 + 16) * 2);
  // Kind 161 at (40, 50) reads 20 here, against 40 unzoomed earlier.
  EXPECT_EQ(Position(40, 50, 161), 20);
}

TEST_F(VariablePlusTest, OutOfMapWarningOncePerRun) {
  const size_t before = Reports().size();
  Position(2, 2, 5);
  EXPECT_EQ(Reports().size(), before) << "inside the map";
  // Column 10 is past a width of 10. The query reports once and still answers 0.
  EXPECT_EQ(Position(10, 2, 5), 0) << "the reading goes on";
  EXPECT_EQ(Reports().size(), before + 1);
  EXPECT_FALSE(variable_plus::OutOfMapWarningArmed());
  // Once the warning is used up, positions further outside the map stay silent.
  Position(-1, 20, 5, true);
  EXPECT_EQ(Reports().size(), before + 1) << "once per run";
  Position(400, 400, 150);
  EXPECT_EQ(Reports().size(), before + 1);

  // Older game data stays silent but uses up the chance.
  variable_plus::ArmOutOfMapWarning();
  // Under version 229 the warning is cleared without any report.
  GameDataVersion = 229;
  Position(10, 2, 5);
  EXPECT_FALSE(variable_plus::OutOfMapWarningArmed());
  EXPECT_EQ(Reports().size(), before + 1);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "gamedata/frame_state.h"
#include "map/character_settings.h"
#include "map/game_character.h"
#include "map/game_event.h"
#include "map/game_player.h"
#include "map/map_test_support.h"
#include "map/map_units.h"
#include "map/path_following.h"
#include "map/route_search.h"

namespace {

using Path = std::deque<std::pair<int, int>>;
constexpr int kWall = kBaseChip + 1;

class PathFollowingTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ChipSize = 32;
    FrameUnit = 1;
    *GameBasicSettings.byteFields[kSettingMoveDirections] = 8;
    Make(10, 10);
  }
  void Make(int w, int h, bool loopH = false, bool loopV = false) {
    MakeMap(w, h);
    GameMap.chipAttributes[kWall] = 0xF;
    GameMap.loopHorizontal = loopH;
    GameMap.loopVertical = loopV;
    GamePlayer = Game_Player();
    GamePlayer.isPlayerSide = true;
    GamePlayer.x = 2 * (w - 1);
    GamePlayer.y = 2 * (h - 1);  // out of the way, bottom right
    GameMap.events.clear();
    GameMap.RebuildEventIndexes();
    ClearOccupancyGrid();
  }
  void Build() { ASSERT_TRUE(GameMap.BuildPassageGrid(false, 0, 0, kWholeMap, kWholeMap)); }
  Game_Event& AddEvent(int id, int tx, int ty, const std::string& graphic = "ev.png") {
    Game_Event& e = GameMap.events.emplace_back();
    e.id = e.data.id = id;
    e.x = 2 * tx;
    e.y = 2 * ty;
    e.graphicName = graphic;
    GameMap.RebuildEventIndexes();
    return e;
  }
  static void Place(Game_Character& c, int x, int y) {
    c.x = x;
    c.y = y;
    c.realX = x * ChipSize * 2;
    c.realY = y * ChipSize * 2;
  }
  static bool Contains(const Path& p, int x, int y) {
    return std::find(p.begin(), p.end(), std::make_pair(x, y)) != p.end();
  }
};

TEST_F(PathFollowingTest, TargetHalfATileAwayIsSteppedToWithoutASearch) {
  Build();
  Game_Character c;
  c.id = 1;
  Place(c, 4, 5);  // tile column 2, between rows 2 and 3
  RouteResetState();
  int nx = -9, ny = -9;
  EXPECT_TRUE(c.UpdateTargetMove(1, 2, 3, 0, nx, ny));
  EXPECT_EQ(nx, 2);
  EXPECT_EQ(ny, 3);
  EXPECT_TRUE(c.plannedPath.empty());
  EXPECT_EQ(RouteExpandedCount(), 0);
  // Standing on the target drops it.
  Place(c, 4, 6);
  EXPECT_FALSE(c.UpdateTargetMove(0, -1, -1, -1, nx, ny));
  EXPECT_FALSE(c.HasTarget());
}

TEST_F(PathFollowingTest, StraddlingStartUsesTheFreeNeighbouringTile) {
  Build();
  Game_Event& e = AddEvent(1, 0, 0);
  Place(e, 5, 4);  // between tile columns 2 and 3
  Path withGrid, without;
  ASSERT_TRUE(e.FindPathToTarget(6, 2, true, withGrid, false));
  ASSERT_TRUE(e.FindPathToTarget(6, 2, false, without, false));
  EXPECT_EQ(withGrid.front(), std::make_pair(4, 2));  // started from (3, 2)
  EXPECT_EQ(without.front(), std::make_pair(3, 2));   // started from (2, 2)
}

TEST_F(PathFollowingTest, OneGridPerFrameBuiltByTheFirstSearch) {
  Make(10, 1);
  Build();
  AddEvent(1, 4, 0, "");  // no graphic
  Game_Event& walker = AddEvent(2, 6, 0);
  Place(GamePlayer, 0, 0);
  Path p;
  // The player's search builds the grid without the graphic-less event ...
  ASSERT_TRUE(GamePlayer.FindPathToTarget(5, 0, true, p, false));
  // ... and the event's search in the same frame uses that grid.
  EXPECT_TRUE(walker.FindPathToTarget(2, 0, true, p, false));
  ClearOccupancyGrid();  // the next frame
  EXPECT_FALSE(walker.FindPathToTarget(2, 0, true, p, false)) << "built by the event: all events";
  EXPECT_TRUE(walker.FindPathToTarget(2, 0, false, p, false));
}

TEST_F(PathFollowingTest, OccupancyMarksCoveredTilesAndCrowds) {
  Make(4, 4);
  Game_Event& a = AddEvent(1, 0, 0);
  Place(a, 7, 1);  // straddles the last column and two rows
  AddEvent(2, 3, 1);
  Game_Event& through = AddEvent(3, 1, 1);
  through.through = true;
  RebuildOccupancyGrid none(-999);
  const OccupancyGrid& g = none.grid();
  EXPECT_EQ(g.At(3, 1), OccupancyGrid::kCrowded);  // events 0 and 1
  EXPECT_EQ(g.At(4, 1), 10);                       // the border column past the edge
  EXPECT_EQ(g.At(1, 1), 0);                        // walks through others
  EXPECT_EQ(g.At(6, 1), 0);                        // farther out reads 0
  EXPECT_EQ(g.At(3, 3), 10 - 2);                   // the player, bottom right
}

TEST_F(PathFollowingTest, SearchFreesItsOwnTilesAndPutsThemBack) {
  Build();
  Game_Event& e = AddEvent(5, 3, 3);
  {
    RebuildOccupancyGrid own(5);
    EXPECT_EQ(own.grid().At(3, 3), 0);
  }
  RebuildOccupancyGrid other(-999);
  EXPECT_EQ(other.grid().At(3, 3), 10);
  (void)e;
}

TEST_F(PathFollowingTest, HorizontalLoopCrossesLeftAndRightOnly) {
  Make(10, 10, true, false);
  Build();
  Game_Character c;
  c.id = 1;
  Place(c, 0, 10);  // tile (0, 5)
  Path p;
  ASSERT_TRUE(c.FindPathToTarget(9, 5, false, p, false));
  EXPECT_EQ(p, (Path{{9, 5}}));
  Place(c, 10, 0);  // tile (5, 0)
  ASSERT_TRUE(c.FindPathToTarget(5, 9, false, p, false));
  EXPECT_EQ(p.size(), 9u) << "no crossing of the top edge";
}

TEST_F(PathFollowingTest, MapWithoutTilesPlansNothing) {
  Make(0, 0);
  Game_Character c;
  Path p{{1, 1}};
  EXPECT_FALSE(c.FindPathToTarget(1, 1, true, p, false));
  EXPECT_TRUE(p.empty());
}

TEST_F(PathFollowingTest, Mode17ReplansAroundAStandingEventAndFallsBack) {
  Build();
  Game_Character c;
  c.id = 1;
  Place(c, 2, 2);  // tile (1, 1)
  int nx = 0, ny = 0;
  ASSERT_TRUE(c.UpdateTargetMove(1, 8, 1, 17, nx, ny));
  ASSERT_TRUE(Contains(c.plannedPath, 5, 1)) << "a straight row";
  // An event stops on the row; the next re-plan goes round it.
  AddEvent(9, 5, 1);
  ClearOccupancyGrid();
  c.replanCountdown = 1;
  ASSERT_TRUE(c.UpdateTargetMove(0, -1, -1, -1, nx, ny));
  EXPECT_FALSE(Contains(c.plannedPath, 5, 1));
  EXPECT_EQ(c.replanCountdown, 300);
  // Events close the goal in: the re-plan around characters fails, the plain path is
  // followed for 120 ticks.
  for (int i = 0; i < 8; ++i) {
    static constexpr int kRing[8][2] = {{7, 0}, {8, 0}, {9, 0}, {7, 1}, {9, 1}, {7, 2}, {8, 2}, {9, 2}};
    AddEvent(20 + i, kRing[i][0], kRing[i][1]);
  }
  ClearOccupancyGrid();
  c.replanCountdown = 1;
  ASSERT_TRUE(c.UpdateTargetMove(0, -1, -1, -1, nx, ny));
  EXPECT_EQ(c.replanCountdown, 120);
  EXPECT_TRUE(Contains(c.plannedPath, 5, 1)) << "the plain path, through the standing event";
}

// ---- Route codes against the plain steps of 53 and 54

MoveRoute Route(std::vector<MoveCommand> commands) {
  MoveRoute r;
  r.commands = std::move(commands);
  return r;
}
MoveCommand Cmd(int code, std::vector<int32_t> args) {
  MoveCommand m;
  m.code = static_cast<uint8_t>(code);
  m.intArgs = std::move(args);
  return m;
}

TEST_F(PathFollowingTest, RouteCodesWalkAroundAWall) {
  // A wall across column 3 from row 0 to 7: the plain steps of 54 stop at it.
  for (int y = 0; y < 8; ++y) SetTile(3, y, kWall);
  Build();
  struct Case {
    int code;
    bool arrives;  // reaches the goal and ends the route
    bool oneStep;  // ends after one step
  } cases[] = {
      {59, true, false},   {60, true, false},  {61, true, false},
      {159, false, true},  {160, false, true}, {161, false, true},
  };
  for (const Case& t : cases) {
    Game_Character c;
    c.id = 1;
    Place(c, 2, 4);  // tile (1, 2)
    c.ForceMoveRoute(Route({Cmd(t.code, {6, 2})}));
    if (t.oneStep) {
      EXPECT_FALSE(c.HasTarget()) << t.code;
      EXPECT_LE(std::abs(c.x - 2) + std::abs(c.y - 4), 2) << t.code;
      EXPECT_NE(c.x * 100 + c.y, 2 * 100 + 4) << t.code;
      EXPECT_EQ(c.routeIndex, 1) << t.code;
      continue;
    }
    for (int i = 0; i < 3000 && c.forcedRoute; ++i) {
      ClearOccupancyGrid();
      c.Update();
    }
    EXPECT_EQ(c.x == 12 && c.y == 4, t.arrives) << t.code << " at " << c.x << "," << c.y;
    EXPECT_EQ(!c.forcedRoute, t.arrives) << t.code;
    EXPECT_FALSE(c.HasTarget() && !c.forcedRoute) << t.code;
  }
}

TEST_F(PathFollowingTest, UnreachableGoalTakesThePlainStepOf54) {
  // Walls all round (6, 2): a wall has no way out, so no path reaches the goal.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx != 0 || dy != 0) SetTile(6 + dx, 2 + dy, kWall);
  Build();
  for (int code : {54, 59, 61, 159, 161}) {
    Game_Character c;
    c.id = 1;
    Place(c, 2, 4);
    c.ForceMoveRoute(Route({Cmd(code, {6, 2}), Cmd(45, {9})}));
    EXPECT_EQ(c.x, 3) << code;  // one plain step (a half tile) toward it
    EXPECT_EQ(c.routeIndex, 1) << code;
    EXPECT_FALSE(c.HasTarget()) << code;
  }
}

}  // namespace

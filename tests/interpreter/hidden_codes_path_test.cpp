/*
 * Tests the path-finding hidden codes on the live map (FIND_PATH) and on XY arrays (XY_FIND_PATH,
 * XY_MAKE_COSTMAP), plus the two report formatters. Each map test starts from MakeCorridor's open
 * floor and runs its codes through one interpreter member, comparing the whole answer. Steps come
 * as direction digits (6 for a step right, 2 for a step down) ending in /END. Some tests also read
 * the arrays a code writes into LiveXYArrays.
 */
#include "interpreter/hidden_codes_path.h"

#include <gtest/gtest.h>

#include <string>

#include "gamedata/xy_array.h"
#include "interpreter/event_interpreter.h"
#include "map/game_event.h"
#include "map/game_player.h"
#include "map/map_test_support.h"
#include "map/path_following.h"

namespace {

// MakeCorridor gives this chip attribute 0xF; the cases show a tile of it cannot be entered.
constexpr int kWall = kBaseChip + 1;

class PathCodesTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    MakeCorridor(20, 3);
  }
  // A w × h map of open floor; the player far off at the bottom right.
  void MakeCorridor(int w, int h) {
    MakeMap(w, h);
    GameMap.chipAttributes[kWall] = 0xF;
    GameMap.loopHorizontal = GameMap.loopVertical = false;
    GameMap.events.clear();
    GameMap.RebuildEventIndexes();
    GamePlayer = Game_Player();
    // Positions are in half tiles, so on the 20 × 3 map the player stands at (38, 4), which is
    // tile (19, 2).
    GamePlayer.x = 2 * (w - 1);
    GamePlayer.y = 2 * (h - 1);
    // Cleared so no passage grid or occupancy from an earlier map is used for the new one.
    GameMap.passageGrid.clear();
    ClearOccupancyGrid();
  }
  std::string Run(std::string text) { return in_.EvaluateSpecialStringCode(text); }
  Game_EventInterpreter in_;
};

// A labelled row; what names the case in failure messages.
struct Case {
  const char* what;
  std::string text;
  std::string result;
};

// A wall at (10, 1) splits row 1. SX wraps by the map width: -1 is column 19, 25 is column 5, and
// -2000000000 is column 0, since 2000000000 is a multiple of 20. LEN=2 keeps two steps and drops
// /END, STEP puts the count first, and POS lists each tile entered. EXE=5 cannot reach column 19,
// and a wall as goal answers <<NoPath>>.
TEST_F(PathCodesTest, FindPathOnTheMap) {
  SetTile(10, 1, kWall);
  const Case cases[] = {
      {"neighbour mode 6", "<<FIND_PATH_DIR6 SX=0/SY=0/EX=1/EY=0>>", "<<Error>> DIR => 4 or 8"},
      {"no SX", "<<FIND_PATH_DIR8 /SY=0/EX=1/EY=0>>", "<<Error>> Missing SX=\""},
      {"no EY", "<<FIND_PATH_DIR8 SX=0/SY=0/EX=1>>", "<<Error>> Missing EY=\""},
      {"keys out of order", "<<FIND_PATH_DIR8 /SY=0 SX=0/EX=1/EY=0>>", "<<Error>> Missing SY=\""},
      {"blocked goal, timed", "<<FIND_PATH_DIR8 SX=0/SY=1/EX=10/EY=1/TIME>>",
       "<<NoPath>>\nTIME=0ms/EXE=0/STEP=0"},
      {"straight right", "<<FIND_PATH_DIR4 SX=0/SY=1/EX=3/EY=1>>", "666/END"},
      {"positions", "<<FIND_PATH_DIR4 SX=0/SY=1/EX=2/EY=1/POS>>", "1,1/2,1/END"},
      {"length", "<<FIND_PATH_DIR4 SX=0/SY=1/EX=3/EY=1/LEN=2>>", "66"},
      {"step count", "<<FIND_PATH_DIR4 SX=0/SY=1/EX=3/EY=1/STEP>>", "3(=STEP)\n666/END"},
      {"SX -1 is the last column", "<<FIND_PATH_DIR4 SX=-1/SY=1/EX=18/EY=1/POS>>", "18,1/END"},
      {"SX 25 is column 5", "<<FIND_PATH_DIR4 SX=25/SY=1/EX=6/EY=1/POS>>", "6,1/END"},
      {"SX -2000000000 in one remainder", "<<FIND_PATH_DIR4 SX=-2000000000/SY=1/EX=1/EY=1/POS>>",
       "1,1/END"},
      {"too far", "<<FIND_PATH_DIR4 SX=0/SY=1/EX=19/EY=1/EXE=5>>", "<<NoPath/TooFar>>"},
      {"round the wall", "<<FIND_PATH_DIR4 SX=9/SY=1/EX=11/EY=1/STEP>>", "4(=STEP)\n"},
  };
  for (const Case& c : cases) {
    const std::string r = Run(c.text);
    // From 9 to 11 the path can pass the wall by row 0 or row 2 in the same four steps, so only
    // the step count is compared.
    if (std::string(c.what) == "round the wall") {
      EXPECT_EQ(r.substr(0, c.result.size()), c.result) << c.what;
    } else {
      EXPECT_EQ(r, c.result) << c.what;
    }
  }
}

// A 0 × 0 map with no map ID gives zero steps and <<NoPath>>.
TEST_F(PathCodesTest, NoMapAnswersNoPath) {
  MakeCorridor(0, 0);
  GameMap.mapId = -1;
  EXPECT_EQ(Run("<<FIND_PATH_DIR8 SX=-2/SY=0/EX=0/EY=0/STEP>>"), "0(=STEP)\n<<NoPath>>");
}

// The corridor is one tile high, so event 4 on tile 3 shuts the way for the player. It does not
// block its own path, nor a path with no MOVE_EV, and a character standing on the goal does not
// block that goal.
TEST_F(PathCodesTest, MovingCharacterDoesNotBlockItselfOrTheGoal) {
  MakeCorridor(8, 1);
  Game_Event& e = GameMap.events.emplace_back();
  e.id = e.data.id = 4;
  e.x = 6;  // tile (3, 0): across the corridor
  e.graphicName = "ev.png";
  GameMap.RebuildEventIndexes();
  const std::string to = "<<FIND_PATH_DIR4 SX=0/SY=0/EX=5/EY=0";
  EXPECT_EQ(Run(to + "/MOVE_EV=-2>>"), "<<NoPath>>") << "the event blocks the player";
  EXPECT_EQ(Run(to + "/MOVE_EV=4>>"), "66666/END") << "the event does not block itself";
  EXPECT_EQ(Run(to + ">>"), "66666/END") << "no moving character: no occupancy";
  // Empties the occupancy grid the earlier runs used before the last case.
  ClearOccupancyGrid();
  EXPECT_EQ(Run("<<FIND_PATH_DIR4 SX=0/SY=0/EX=3/EY=0/MOVE_EV=-2>>"), "666/END")
      << "the one standing on the goal does not block it";
}

// XY=7 stores each step as its move, three rows of (1, 0) for three steps right; with POS the
// stored rows are the positions. When XY= and XYN= both appear only the named array is written,
// and array 7 keeps its three rows.
TEST_F(PathCodesTest, FindPathFillsTheArray) {
  LiveXYArrays.Clear();
  EXPECT_EQ(Run("<<FIND_PATH_DIR4 SX=0/SY=1/EX=3/EY=1/XY=7>>"), "666/END");
  EXPECT_EQ(LiveXYArrays.byNumber[7], (XYArray{{1, 0}, {1, 0}, {1, 0}}));
  EXPECT_EQ(Run("<<FIND_PATH_DIR4 SX=0/SY=1/EX=2/EY=1/POS/XY=7/XYN=path>>"), "1,1/2,1/END");
  EXPECT_EQ(LiveXYArrays.byName["path"], (XYArray{{1, 1}, {2, 1}}));
  EXPECT_EQ(LiveXYArrays.byNumber[7].size(), 3u) << "the name wins";
}

// A 10004-step path needs more than one call; while unfinished the code answers <<CONTINUE>>, so
// the loop repeats it up to 100 times. The array keeps only the first kXYRowLimit rows; 13 is the
// length of 10004(=STEP) and its line feed.
TEST_F(PathCodesTest, LongPathKeepsTheFirstRowsOfTheArray) {
  MakeCorridor(10005, 1);
  LiveXYArrays.Clear();
  std::string r;
  for (int i = 0; i < 100; ++i) {
    r = Run("<<FIND_PATH_DIR4 SX=0/SY=0/EX=10004/EY=0/EXE=20000/STEP/XY=1>>");
    if (r != "<<CONTINUE>> Making Path Data") break;
  }
  EXPECT_EQ(r.substr(0, 13), "10004(=STEP)\n");
  EXPECT_EQ(LiveXYArrays.byNumber[1].size(), static_cast<size_t>(kXYRowLimit));
}

void SetArray(int number, XYArray a) { LiveXYArrays.byNumber[number] = std::move(a); }

// Arrays are [x][y]. SX wraps by the grid size (-3 is 0 on a grid 3 wide), but EX -1 lies outside.
// With 8++ the step from (0, 1) to (1, 2) goes diagonally beside the wall at (1, 1). With costs
// alone, straight down from (0, 0) to (0, 2) costs 9 + 1 = 10 for the cells entered, and the way
// round costs 6.
TEST_F(PathCodesTest, FindPathOnXyArrays) {
  LiveXYArrays.Clear();
  SetArray(1, {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}});  // [x][y]: a wall at x 1, y 0 and 1
  SetArray(2, {{4 | 8, 8, 0}, {0, 0, 0}, {0, 0, 0}});  // right, down only; 0 closes a cell
  SetArray(3, {{1, 9, 1}, {1, 9, 1}, {1, 1, 1}});     // dear middle column
  const Case cases[] = {
      {"mode 6", "<<XY_FIND_PATH_DIR6/SX=0/SY=0/EX=1/EY=1/OX_XY=1>>", "<<Error>> DIR => not 4, 8, 8+, 8++"},
      {"no EX", "<<XY_FIND_PATH_DIR4/SX=0/SY=0/EY=1/OX_XY=1>>", "<<Error>> Missing EX=\""},
      {"missing table", "<<XY_FIND_PATH_DIR4/SX=0/SY=0/EX=1/EY=1/OX_XY=9>>",
       "<<NoXYarray>>\n\nOX_XY = XY[9] does not exist."},
      {"no table at all", "<<XY_FIND_PATH_DIR4/SX=0/SY=0/EX=1/EY=1>>", "<<NoMap>> Map Size = 0"},
      {"blocked goal", "<<XY_FIND_PATH_DIR4/SX=0/SY=0/EX=1/EY=0/OX_XY=1/STEP>>", "0(=STEP)\n<<NoPath>>"},
      {"EX -1 is outside", "<<XY_FIND_PATH_DIR4/SX=0/SY=0/EX=-1/EY=0/OX_XY=1>>", "<<NoPath>>"},
      {"round the wall", "<<XY_FIND_PATH_DIR4/SX=0/SY=0/EX=2/EY=0/OX_XY=1/POS>>", "0,1/0,2/1,2/2,2/2,1/2,0/END"},
      {"SX -3 wraps by the grid", "<<XY_FIND_PATH_DIR4/SX=-3/SY=2/EX=2/EY=2/OX_XY=1/POS>>", "1,2/2,2/END"},
      {"diagonal rule 8++", "<<XY_FIND_PATH_DIR8++/SX=0/SY=1/EX=1/EY=2/OX_XY=1/POS>>", "1,2/END"},
      {"directions alone", "<<XY_FIND_PATH_DIR4/SX=0/SY=0/EX=0/EY=2/DIR_XY=2>>", "<<NoPath>>"},
      {"directions: down then down", "<<XY_FIND_PATH_DIR4/SX=0/SY=0/EX=0/EY=1/DIR_XY=2/POS>>", "0,1/END"},
      {"costs alone: the long way is cheaper", "<<XY_FIND_PATH_DIR4/SX=0/SY=0/EX=0/EY=2/COST_XY=3/POS>>",
       "1,0/2,0/2,1/2,2/1,2/0,2/END"},
      {"costs alone: round the dear cells", "<<XY_FIND_PATH_DIR4/SX=0/SY=1/EX=2/EY=1/COST_XY=3/POS>>",
       "0,0/1,0/2,0/2,1/END"},  // as cheap as the way by y 2; the first neighbour (up) wins
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.what;
  // No case gave an output key, so array 0 was never written.
  EXPECT_FALSE(XYArrayExistsByNumber(0)) << "no output key: no array written";
  // Two steps down the open column x 0 give 22, stored as two moves of (0, 1).
  EXPECT_EQ(Run("<<XY_FIND_PATH_DIR4/SX=0/SY=0/EX=0/EY=2/OX_XY=1/OUTPUT_XYN=out>>"), "22/END");
  EXPECT_EQ(LiveXYArrays.byName["out"], (XYArray{{0, 1}, {0, 1}}));
}

// Costs sum the cells entered, one y per printed line. (1, 0) costs 3 and (2, 0) costs 3 + 5 = 8.
// (1, 1) takes the cheaper of 3 + 4 and 2 + 4, which is 6, and (2, 1) costs 6 + 6 = 12. MAX_COST=7
// turns 8 and 12 into -1. Unlike FIND_PATH, SX=-1 means no start.
TEST_F(PathCodesTest, CostMapsOnXyArrays) {
  LiveXYArrays.Clear();
  SetArray(3, {{1, 2}, {3, 4}, {5, 6}});  // 3 rows (x) of 2 cells (y)
  SetArray(4, {{-5, -5}});
  const Case cases[] = {
      {"no table", "<<XY_MAKE_COSTMAP_DIR4/MAX_COST=99/SX=0/SY=0>>", "<<NoMap>> Map Size = 0"},
      {"no MAX_COST", "<<XY_MAKE_COSTMAP_DIR4/SX=0/SY=0/COST_XY=3>>", "<<Error>> Missing /MAX_COST=\""},
      {"no start", "<<XY_MAKE_COSTMAP_DIR4/MAX_COST=99/SX=-1/SY=-1/COST_XY=3/TIME>>",
       "<<NoStartXY>>\nTIME=0ms/EXE=0"},
      {"start outside", "<<XY_MAKE_COSTMAP_DIR4/MAX_COST=99/SX=7/SY=0/COST_XY=3>>", "<<NoStartXY>>"},
      {"3 x 2", "<<XY_MAKE_COSTMAP_DIR4/MAX_COST=99/SX=0/SY=0/COST_XY=3>>", "0,3,8,\n2,6,12,\n"},
      {"capped", "<<XY_MAKE_COSTMAP_DIR4/MAX_COST=7/SX=0/SY=0/COST_XY=3>>", "0,3,-1,\n2,6,-1,\n"},
      {"two cells of -5", "<<XY_MAKE_COSTMAP_DIR4/MAX_COST=99/SX=0/SY=0/COST_XY=4>>", "0,\n0,\n"},
      {"missing passability table", "<<XY_MAKE_COSTMAP_DIR8/MAX_COST=99/SX=0/SY=0/OX_XY=5>>",
       "<<NoXYarray>>\n\nOX_XY = XY[5] does not exist."},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.what;
  SetArray(5, {{0, 0}, {0, 0}});
  // On an open 2 × 2 table with eight neighbours, the diagonal (1, 1) is one step and costs 1 like
  // the straight neighbours.
  EXPECT_EQ(Run("<<XY_MAKE_COSTMAP_DIR8/MAX_COST=99/SX=0/SY=0/OX_XY=5/OUTPUT_XY=6>>"), "0,1,\n1,1,\n");
  EXPECT_EQ(LiveXYArrays.byNumber[6], (XYArray{{0, 1}, {1, 1}}));
}

// With both flags set, FormatPathStepReport puts the step count in front and appends the time, EXE
// and step fields, while FormatElapsedTime appends time and EXE; with the flags off neither
// touches the text.
TEST(PathReports, Formats) {
  std::string t = "x";
  FormatPathStepReport(t, true, true, 12, 34, 5);
  EXPECT_EQ(t, "5(=STEP)\nx\nTIME=12ms/EXE=34/STEP=5");
  t = "y";
  FormatPathStepReport(t, false, false, 1, 2, 3);
  EXPECT_EQ(t, "y");
  t = "z";
  FormatElapsedTime(t, true, 0, 7);
  EXPECT_EQ(t, "z\nTIME=0ms/EXE=7");
  t = "z";
  FormatElapsedTime(t, false, 0, 7);
  EXPECT_EQ(t, "z");
}

}  // namespace

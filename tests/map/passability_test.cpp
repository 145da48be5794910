/*
 * Checks the map's passability queries on half-tile coordinates against hand-written expectations.
 * One chip with chosen attribute bits is placed on a small map: low bits close single sides (or,
 * together with 0x20, single quarters), 0x200 and 0x10 change how an upper layer defers to the one
 * below, and directions follow the numeric keypad (2 down, 4 left, 6 right, 8 up, 0 standing).
 * Further tests cover map bounds and looping edges, out-of-range cell values, chip number
 * conversion, and markers and tags. BuildPassageGrid is then compared cell by cell with per-tile
 * answers built from IsPassable, both in one call and when built in slices over a large map.
 */
#include <random>

#include "foundation/error_report.h"
#include "map/map_test_support.h"

namespace {

using PassabilityTest = MapTest;

// The type field selects half-tile (1) or whole-tile (2) movement. The descriptions show that
// whole steps block wherever any side or quarter bit applies in that direction.
struct PassCase {
  const char* what;
  int flags;       // attributes of the chip on tile (1, 1)
  int x, y;        // character position in half tiles
  int direction;
  int type;        // 1 half-tile, 2 whole-tile movement
  bool passable;
};

TEST_F(PassabilityTest, SideAndQuarterRules) {
  const PassCase cases[] = {
      {"right closed, even column, half steps", 0x4, 2, 1, 6, 1, false},
      {"right closed, odd column, half steps", 0x4, 3, 1, 6, 1, false},
      {"right closed, entering from the left", 0x4, 1, 1, 6, 1, true},
      {"right closed, stepping left", 0x4, 2, 1, 4, 1, true},
      {"right closed, whole steps right", 0x4, 2, 1, 6, 2, false},
      {"right closed, whole steps down", 0x4, 2, 1, 2, 2, true},
      {"left closed, even column", 0x2, 2, 1, 4, 1, false},
      {"left closed, from the odd column to its right", 0x2, 1, 1, 4, 1, false},
      {"left closed, whole steps left", 0x2, 2, 1, 4, 2, false},
      {"down closed, lower row", 0x1, 2, 2, 2, 1, false},
      {"down closed, upper row", 0x1, 2, 1, 2, 1, true},
      {"down closed, whole steps", 0x1, 2, 1, 2, 2, false},
      {"up closed, upper row", 0x8, 2, 1, 8, 1, false},
      {"up closed, lower row", 0x8, 2, 2, 8, 1, true},
      {"up closed, whole steps", 0x8, 2, 2, 8, 2, false},
      {"wall, standing", 0xF, 2, 1, 0, 1, false},
      {"wall, whole steps", 0xF, 2, 1, 4, 2, false},
      {"wall, odd column", 0xF, 3, 2, 8, 1, false},
      {"quarters: upper-left closed, on it", 0x28, 2, 1, 0, 1, false},
      {"quarters: upper-left closed, right half", 0x28, 3, 1, 0, 1, true},
      {"quarters: upper-left closed, lower row", 0x28, 2, 2, 0, 1, true},
      {"quarters: lower-right closed, on it", 0x21, 3, 2, 0, 1, false},
      {"quarters: lower-left closed", 0x22, 2, 2, 0, 1, false},
      {"quarters: upper-right closed", 0x24, 3, 1, 0, 1, false},
      {"quarters: any bit blocks whole steps", 0x21, 2, 1, 0, 2, false},
      {"no flags", 0x0, 2, 1, 6, 1, true},
  };
  for (const PassCase& c : cases) {
    // A fresh map per case keeps one case's attributes and tiles from leaking into the next.
    MakeMap(4, 4);
    GameMap.chipAttributes[kBaseChip] = c.flags;
    SetTile(1, 1, kBaseChip);
    EXPECT_EQ(GameMap.IsPassable(c.x, c.y, c.direction, c.type, true), c.passable) << c.what;
  }
}

// IsPassable and IsCellPassable are expected separately because they differ for 0x10: the move
// passes, but the cell test follows the wall below.
struct LayerCase {
  const char* what;
  int top, bottom;  // attributes of the chips on layers 1 and 0; -1: the cell is empty
  bool passable, cellPassable;
};

TEST_F(PassabilityTest, LayerWalk) {
  const LayerCase cases[] = {
      {"a plain upper chip decides over a wall", 0x0, 0xF, true, true},
      {"0x200 consults the wall below", 0x200, 0xF, false, false},
      {"0x200 over open floor", 0x200, 0x0, true, true},
      {"wall with 0x200 still blocks", 0x20F, 0x0, false, false},
      {"an empty upper cell lets the lower decide", -1, 0xF, false, false},
      {"0x10: the cell test asks the layer below", 0x10, 0xF, true, false},
      {"0x10 over open floor", 0x10, 0x0, true, true},
  };
  for (const LayerCase& c : cases) {
    MakeMap(4, 4, 2);
    GameMap.chipAttributes[kBaseChip] = c.bottom;
    GameMap.chipAttributes[kBaseChip + 1] = c.top;
    // Layer 0 always holds the bottom chip. Layer 1 gets a chip only when top is not -1, which
    // leaves the upper cell empty.
    SetTile(1, 1, kBaseChip, 0);
    if (c.top >= 0) SetTile(1, 1, kBaseChip + 1, 1);
    EXPECT_EQ(GameMap.IsPassable(2, 1, 0, 1, true), c.passable) << c.what;
    EXPECT_EQ(GameMap.IsCellPassable(2, 2), c.cellPassable) << c.what;
  }
}

TEST_F(PassabilityTest, BoundsAndLoopingEdges) {
  MakeMap(4, 4);
  // The right-closed chip sits on tile (3, 1), the last column of a 4-wide map, so wrapping from x
  // = -1 lands on it.
  GameMap.chipAttributes[kBaseChip] = 0x4;
  SetTile(3, 1, kBaseChip);
  struct Case {
    bool loop;
    int x, y;
    bool halfHeight;
    bool passable;
  } cases[] = {
      {false, -1, 1, true, false}, {false, 7, 1, true, false}, {false, 4, 1, true, true},
      {false, 0, -1, true, true},  {false, 0, -1, false, false}, {false, 0, 7, true, false},
      // -1 wraps to the right edge's odd column, whose right side is closed.
      {true, -1, 1, true, false},  {true, -1, 3, true, true},  {true, 7, 1, true, false},
  };
  for (const Case& c : cases) {
    GameMap.loopHorizontal = GameMap.loopVertical = c.loop;
    // The fifth argument decides whether y = -1 counts: (0, -1) is passable with it true and
    // blocked with it false.
    EXPECT_EQ(GameMap.IsPassable(c.x, c.y, 6, 1, c.halfHeight), c.passable)
        << "loop " << c.loop << " at " << c.x << "," << c.y;
  }
}

TEST_F(PassabilityTest, InvalidChipsAndMissingCells) {
  MakeMap(4, 4);
  // Chip 63 carries markers and a tag, so a query that wrongly read an invalid cell as chip 63
  // would answer true or 5 instead of false or 0.
  GameMap.chipAttributes[63] = 0x40 | 0x80;
  GameMap.chipTags[63] = 5;
  for (int cell : {-40, 99999}) {  // chip numbers below and past the lists
    SCOPED_TRACE(cell);
    GameMap.mapData.layers[0][1][1] = cell;
    EXPECT_FALSE(GameMap.IsPassable(2, 1, 0, 1, true));
    EXPECT_FALSE(GameMap.IsCellPassable(2, 2));
    EXPECT_FALSE(GameMap.HasFlag40Below(2, 1));
    EXPECT_EQ(GameMap.TileTagAt(2, 1), 0);
    EXPECT_FALSE(GameMap.IsSpecialCell(2, 2));
    EXPECT_FALSE(GameMap.IsSpecialAround(2, 2));
  }
  // Layers, columns and rows the map lacks read as empty.
  EXPECT_EQ(GameMap.ChipAt(0, 0, 5), 0);
  EXPECT_EQ(GameMap.ChipAt(0, 0, -1), 0);
  // Column 1 of layer 0 is dropped by keeping only two columns, so column 7 and missing columns
  // read as chip 0.
  GameMap.mapData.layers[0].resize(2);
  EXPECT_EQ(GameMap.ChipAt(7, 0, 0), 0);
  // A layer count above the layers actually held must not read past them, and IsPassable at (0, 0)
  // still answers true.
  GameMap.mapData.layerCount = 9;  // more in use than held
  EXPECT_TRUE(GameMap.IsPassable(0, 0, 2, 1, true));
  // With width 0 every lookup reads 0, and IsPassable answers false.
  GameMap.mapWidth = 0;
  EXPECT_EQ(GameMap.ChipAt(3, 3, 0), 0);
  EXPECT_FALSE(GameMap.IsPassable(0, 0, 2, 1, true));
}

TEST_F(PassabilityTest, ChipNumbers) {
  EXPECT_EQ(ChipNumberOfCell(100000), 0);
  EXPECT_EQ(ChipNumberOfCell(250000), 1);
  EXPECT_EQ(ChipNumberOfCell(31), 63);

  // ConvertChipNumber runs with GameFolder pointed at an empty scratch folder.
  GameFolder = testsupport::MakeScratchFolder("map_chips").string() + "/";
  const struct { int n, chip; } cases[] = {{-11, 8}, {-34, 31}, {-10, 0}, {7, 7}, {8, 32}, {0, 0}, {-35, 0}};
  for (const auto& c : cases) EXPECT_EQ(ConvertChipNumber(c.n), c.chip) << c.n;

  MakeMap(10, 2);
  SetTile(9, 0, kBaseChip + 5);
  // On a 10-wide map, column -1 reads the chip at column 9 whether or not horizontal looping is
  // on.
  EXPECT_EQ(GameMap.ChipAt(-1, 0, 0), kBaseChip + 5);
  GameMap.loopHorizontal = true;
  EXPECT_EQ(GameMap.ChipAt(-1, 0, 0), kBaseChip + 5);
}

TEST_F(PassabilityTest, MarkersAndTags) {
  MakeMap(4, 4, 2);
  GameMap.chipAttributes[kBaseChip] = 0x40 | 0x80;
  GameMap.chipTags[kBaseChip] = 3;
  GameMap.chipTags[kBaseChip + 1] = 7;
  SetTile(1, 1, kBaseChip);
  // HasFlag40Below takes half-tile coordinates: columns 2 and 3 lie on tile 1, column 1 on tile 0.
  EXPECT_TRUE(GameMap.HasFlag40Below(2, 1));    // both cells of row 2 on tile 1
  EXPECT_FALSE(GameMap.HasFlag40Below(1, 1));   // cell 1 lies on tile 0
  EXPECT_TRUE(GameMap.IsSpecialCell(3, 3));
  EXPECT_TRUE(GameMap.IsSpecialAround(1, 2));   // its right neighbour
  EXPECT_FALSE(GameMap.IsSpecialAround(5, 2));
  EXPECT_EQ(GameMap.TileTagAt(2, 1), 3);
  SetTile(1, 1, kBaseChip + 1, 1);              // a tagged chip above wins
  EXPECT_EQ(GameMap.TileTagAt(2, 1), 7);
  // A mapId of -1 turns off both special cells and tags, even though the chips still carry them.
  GameMap.mapId = -1;
  EXPECT_FALSE(GameMap.IsSpecialCell(3, 3));
  EXPECT_EQ(GameMap.TileTagAt(2, 1), 0);
}

// A map of random walls, sides, quarters and see-through chips on two layers.
void FillRandom(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  const int flags[] = {0, 0, 0, 0x1, 0x2, 0x4, 0x8, 0xF, 0x25, 0x2A, 0x200, 0x20F, 0x6};
  for (int chip = 0; chip < 13; ++chip) GameMap.chipAttributes[static_cast<size_t>(kBaseChip + chip)] = flags[chip];
  for (auto& layer : GameMap.mapData.layers)
    for (auto& column : layer)
      for (int& cell : column) cell = rng() % 3 == 0 ? kEmptyCell : static_cast<int>(rng() % 13);
  (void)w;
  (void)h;
}

// Builds the expected passage byte for tile (tx, ty) from whole-tile IsPassable answers at its
// half-tile corner: 1 up, 4 right, 16 down, 64 left. A diagonal bit (128 up-left, 2 up-right, 32
// down-left, 8 down-right) is added only when both of its sides are open and the neighbouring
// tiles can make the crossing moves. For example, all four sides open gives 85, and up-left then
// also needs the left tile to go up and the upper tile to go left.
uint8_t DirectBits(int tx, int ty) {
  auto P = [](int x, int y, int d) { return GameMap.IsPassable(x, y, d, 2, true); };
  const int hx = 2 * tx, hy = 2 * ty;
  int bits = P(hx, hy, 8) * 1 + P(hx, hy, 6) * 4 + P(hx, hy, 2) * 16 + P(hx, hy, 4) * 64;
  if ((bits & 65) == 65 && P(hx - 2, hy, 8) && P(hx, hy - 2, 4)) bits += 128;
  if ((bits & 5) == 5 && P(hx + 2, hy, 8) && P(hx, hy - 2, 6)) bits += 2;
  if ((bits & 80) == 80 && P(hx - 2, hy, 2) && P(hx, hy + 2, 4)) bits += 32;
  if ((bits & 20) == 20 && P(hx + 2, hy, 2) && P(hx, hy + 2, 6)) bits += 8;
  return static_cast<uint8_t>(bits);
}

TEST_F(PassabilityTest, PassageGridMatchesDirectAnswers) {
  for (bool loop : {false, true}) {
    MakeMap(13, 11, 2);
    FillRandom(13, 11, 7);
    GameMap.loopHorizontal = GameMap.loopVertical = loop;
    // The whole map is built in one call, which returns true and marks the grid complete.
    ASSERT_TRUE(GameMap.BuildPassageGrid(false, 0, 0, kWholeMap, kWholeMap));
    EXPECT_EQ(GameMap.passageGridComplete, 1);
    for (int tx = 0; tx < 13; ++tx)
      for (int ty = 0; ty < 11; ++ty)
        ASSERT_EQ(GameMap.passageGrid[tx][ty], DirectBits(tx, ty)) << "loop " << loop << " " << tx << "," << ty;
  }
}

TEST_F(PassabilityTest, PassageGridSlicesAndRectangles) {
  MakeMap(300, 400, 3);
  FillRandom(300, 400, 11);
  EXPECT_TRUE(GameMap.BuildPassageGrid(false, 0, 0, kWholeMap, kWholeMap));  // one call
  const auto whole = GameMap.passageGrid;

  // 400 x 300 tiles clipped to the map: 120000 cells, built in slices.
  for (auto& column : GameMap.passageGrid) std::fill(column.begin(), column.end(), 0);
  int calls = 1;
  while (!GameMap.BuildPassageGrid(true, -100, -50, 400, 900)) ASSERT_LT(++calls, 100);
  EXPECT_GT(calls, 1);
  EXPECT_EQ(GameMap.passageGrid, whole);

  // A kept grid of another size is rebuilt whole.
  GameMap.passageGrid.resize(3);
  EXPECT_TRUE(GameMap.BuildPassageGrid(true, 5, 5, 6, 6));
  EXPECT_EQ(GameMap.passageGrid, whole);
}

}  // namespace

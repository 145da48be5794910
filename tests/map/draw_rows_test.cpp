// The characters' draw order and the tile-row markers between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "map/draw_rows.h"

namespace {

// These two constants feed Build, and they feed L in the first test: (480 / 32 + 30) * 32 / 4 =
// 360.
constexpr int kC = 32, kV = 480;

// Calls Clear(top) until it returns kOrderEnd, and keeps that end code as the last entry.
std::vector<int32_t> Order(CharacterDrawRows& rows, int top) {
  std::vector<int32_t> out;
  for (int32_t e = rows.Clear(top);; e = rows.Clear(top)) {
    out.push_back(e);
    if (e == kOrderEnd) break;
  }
  return out;
}

// The tile markers of group 1 with the row key they close.
std::vector<std::pair<int, int>> Markers(const std::vector<int32_t>& order, int perGroup) {
  // Entries of -19 or below, other than the end code, each close a row. rowEnds / perGroup gives
  // the group and the remainder gives the row. Entries of -998 or below are tile markers, and they
  // must fall in group 1.
  std::vector<std::pair<int, int>> out;
  int rowEnds = 0;
  for (int32_t e : order) {
    if (e > -19 || e == kOrderEnd) continue;
    const int group = rowEnds / perGroup, row = rowEnds % perGroup;
    if (e <= -998) {
      EXPECT_EQ(group, 1);
      out.push_back({row, e});
    }
    ++rowEnds;
  }
  return out;
}

DrawRowInput OneInGroupOne() {
  DrawRowInput in;
  in.events.push_back({0, 12});
  return in;
}

// The markers come 8 rows apart, which is the chip size 32 over the row unit 4. Looping changes
// only the first key, from -998 to -1014. A top of 36 moves the markers to rows 7, 15 and 23, and
// their keys start at -1001.
TEST(DrawRows, MarkersFollowTheChipBoundaries) {
  struct Case {
    int top;
    bool loop;
    std::vector<std::pair<int, int>> first;
  } cases[] = {
      {0, false, {{0, -998}, {8, -1000}, {16, -1001}}},
      {0, true, {{0, -1014}, {8, -1000}, {16, -1001}}},
      {36, false, {{7, -1001}, {15, -1002}, {23, -1003}}},
  };
  const int L = (kV / kC + 30) * kC / 4;
  for (const Case& c : cases) {
    CharacterDrawRows rows(32);
    rows.Build(OneInGroupOne(), kC, kV, 15, c.loop);
    const auto order = Order(rows, c.top);
    auto markers = Markers(order, L);
    ASSERT_GE(markers.size(), 3u);
    markers.resize(3);
    EXPECT_EQ(markers, c.first) << c.top << " " << c.loop;
    // Event code 0 comes out exactly once, whatever the markers around it.
    EXPECT_EQ(std::count(order.begin(), order.end(), 0), 1);
    EXPECT_EQ(rows.Clear(c.top), kOrderEnd);  // and so on until the next build
  }
}

TEST(DrawRows, NoMarkersWithoutCharactersInGroupOne) {
  CharacterDrawRows rows(32);
  DrawRowInput in;
  in.player.through = true;  // the player (and the party) in group 0
  rows.Build(in, kC, kV, 15, false);
  const auto order = Order(rows, 0);
  EXPECT_EQ(std::count_if(order.begin(), order.end(), [](int e) { return e <= -998; }), 0);
  // With group 1 empty, the player's code comes first in the order.
  EXPECT_EQ(order.front(), kPlayerSpriteCode);  // row 0 of group 0
}

// A value is divided by the row unit 4, rounding down, to give its row: -5 gives -1, -2 gives 0
// and 137 * 4 gives 137. Row 137 lies past the trailing bound. Plain sprites go to the trailing
// set, while the 64-tall one stays in group 1. Each row lists its codes in the order they were
// added.
TEST(DrawRows, SetsAboveAndBelowTheScreen) {
  CharacterDrawRows rows(32);
  DrawRowInput in;
  in.events.push_back({0, -5});        // q = -1: above the screen
  in.events.push_back({1, -2});        // q = 0: row 0
  in.events.push_back({2, 137 * 4});   // past the trailing bound (17 x 8)
  in.events.push_back({3, 137 * 4, false, false, 64});  // a taller sprite reaches further
  in.party.push_back({-11, 137 * 4});
  in.player.screenZ = -40;             // the player never leads
  rows.Build(in, kC, kV, 40, false);
  EXPECT_EQ(rows.leadingSet, (RowLists{{-1, {0}}}));
  EXPECT_EQ(rows.trailingSet, (RowLists{{137, {2, -11}}}));
  EXPECT_EQ(rows.groupRows[1].at(0), (std::vector<int32_t>{1, kPlayerSpriteCode}));
  EXPECT_EQ(rows.groupRows[1].at(137), (std::vector<int32_t>{3}));
}

// A screenZ of 1600 falls in row 400, and 400 is not below L = 360, so the player's code is never
// emitted.
TEST(DrawRows, RowKeysOfLOrMoreAreNotGivenOut) {
  CharacterDrawRows rows(32);
  DrawRowInput in;
  in.player.screenZ = 4 * 400;  // L is 360
  rows.Build(in, kC, kV, 100, false);
  const auto order = Order(rows, 0);
  EXPECT_EQ(std::count(order.begin(), order.end(), kPlayerSpriteCode), 0);
}

TEST(DrawRows, RowUnitFromTheChipSize) {
  // The table fixes the unit: 48 gives 8, not 6, and 4 and 0 both give 1.
  const std::pair<int, int> cases[] = {{16, 2}, {32, 4}, {40, 5}, {48, 8}, {24, 3}, {4, 1}, {0, 1}};
  for (auto [b, u] : cases) EXPECT_EQ(CharacterDrawRows(b).rowUnit, u) << b;
}

}  // namespace

// The step test against a plain scan of every character: random maps (looping or not, one
// tile wide, without cells), random events moved, added and removed between rounds, and
// steps of every direction from on and off the map, by events and by the player, with
// every mix of the collision settings. The plain scan below is the step test written
// without the hoisted rows and columns and without the division shortcuts.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "map/game_character.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_test_support.h"
#include "map/map_units.h"

namespace {

int64_t PlainRem(int64_t v, int64_t m) { return m != 0 ? v % m : v; }

bool PlainColumns(int64_t ex, int64_t tx, int64_t w2) {
  return ex == PlainRem(tx - 1, w2) || ex == tx || ex == PlainRem(tx + 1, w2);
}

void PlainOffset(int d, int s, int64_t& dx, int64_t& dy) {
  static constexpr int kDx[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
  static constexpr int kDy[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
  const bool known = d >= 1 && d <= 9 && d != 5;
  dx = known ? kDx[d] * s : 0;
  dy = known ? kDy[d] * s : 0;
}

bool PlainBlocks(const Game_Character& c, int x, int y, int d) {
  const int64_t w2 = int64_t{GameMap.GetWidth()} * 2, h2 = int64_t{GameMap.GetHeight()} * 2;
  const int s = c.stepLength;
  int64_t dx, dy;
  PlainOffset(d, s, dx, dy);
  int64_t tx = int64_t{x} + dx, ty = int64_t{y} + dy;
  if (GameMap.loopHorizontal) {
    if (w2 == 0) return true;
    tx = PlainRem(tx, w2);
  } else if (tx < 0 || tx >= w2 - 1) {
    return true;
  }
  if (GameMap.loopVertical) {
    if (h2 == 0) return true;
    ty = PlainRem(ty, h2);
  } else if (ty < (c.tallCollision ? -1 : 0) || ty >= h2 - 1) {
    return true;
  }
  if (c.through) return false;
  if (!GameMap.IsPassable(x, y, d, s, c.tallCollision)) return true;
  if (!GameMap.IsPassable(static_cast<int>(tx), static_cast<int>(ty), 10 - d, s, c.tallCollision)) return true;
  const bool collides = !c.isPlayerSide && !c.noCollision;
  for (const Game_Event& e : GameMap.events) {
    if (e.id == c.id || e.through) continue;
    const int64_t ey = PlainRem(e.y, h2);
    const bool rows = e.tallCollision ? (ey == ty || ey == PlainRem(ty + 1, h2) ||
                                         (s == 2 && c.tallCollision && ey == PlainRem(ty - 1, h2)))
                                      : ey == PlainRem(ty, h2);
    if (!rows || !PlainColumns(PlainRem(e.x, w2), tx, w2)) continue;
    if (collides || e.HasGraphic()) return true;
  }
  if (!c.isPlayerSide) {
    const Game_Character& p = GamePlayer;
    const bool rows = PlainRem(p.y, h2) == ty || (p.tallCollision && PlainRem(int64_t{p.y} - 1, h2) == ty);
    if (rows && PlainColumns(PlainRem(p.x, w2), tx, w2) && !p.through && c.HasGraphic()) return true;
  }
  return false;
}

bool PlainCanMove(const Game_Character& c, int x, int y, int d) {
  if (PlainBlocks(c, x, y, d)) return false;
  if (c.stepLength != 1 || !c.tallCollision) return true;
  return !PlainBlocks(c, x, y - 1, d);
}

class StepBlockingTest : public MapTest {
 protected:
  std::mt19937 random_{38};

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool Coin(int percent = 50) { return Pick(0, 99) < percent; }

  // A position near or on the map: sometimes off it on either side.
  int Coordinate(int tiles) { return Pick(-3, 2 * tiles + 2); }

  void Randomize(Game_Character& c, int w, int h) {
    c.x = Coordinate(w);
    c.y = Coordinate(h);
    c.tallCollision = Coin(30);
    c.through = Coin(15);
    c.noCollision = Coin(10);
    c.stepLength = Coin() ? 1 : 2;
    c.graphicName = Coin(70) ? "c.png" : "";
    c.graphicNumber = -1;
  }

  void AddEvent(int id, int w, int h) {
    Game_Event& e = GameMap.events.emplace_back();
    e.id = e.data.id = id;
    Randomize(e, w, h);
  }

  // A map of the size with walls, closed sides and see-through chips on its layers.
  void MakeRandomMap(int w, int h) {
    MakeMap(w, h, 3);
    GameMap.chipAttributes[kBaseChip + 1] = kChipWall;
    GameMap.chipAttributes[kBaseChip + 2] = kChipLeftClosed | kChipUpClosed;
    GameMap.chipAttributes[kBaseChip + 3] = kChipSeeThrough;
    GameMap.chipAttributes[kBaseChip + 4] = kChipQuarters | kChipRightClosed;
    for (int layer = 0; layer < 3; ++layer)
      for (int tx = 0; tx < w; ++tx)
        for (int ty = 0; ty < h; ++ty)
          if (Coin(20)) SetTile(tx, ty, kBaseChip + Pick(1, 4), layer);
    GameMap.loopHorizontal = Coin();
    GameMap.loopVertical = Coin();
  }
};

TEST_F(StepBlockingTest, EveryStepAnswersAsThePlainScan) {
  struct MapSize {
    int w, h;
  };
  const MapSize sizes[] = {{6, 5}, {1, 4}, {4, 1}, {1, 1}, {0, 0}, {12, 9}};
  int steps = 0, blocked = 0;
  for (const MapSize& size : sizes) {
    for (int world = 0; world < 6; ++world) {
      MakeRandomMap(size.w, size.h);
      GameMap.events.clear();
      int nextId = 0;
      for (int i = Pick(0, 12); i > 0; --i) AddEvent(nextId++, size.w, size.h);
      GamePlayer = Game_Player();
      GamePlayer.isPlayerSide = true;
      for (int round = 0; round < 30; ++round) {
        // Move, add and remove events, and move the player, between rounds.
        for (Game_Event& e : GameMap.events)
          if (Coin(30)) Randomize(e, size.w, size.h);
        if (Coin(30)) AddEvent(nextId++, size.w, size.h);
        if (!GameMap.events.empty() && Coin(20))
          GameMap.events.erase(GameMap.events.begin() + Pick(0, static_cast<int>(GameMap.events.size()) - 1));
        Randomize(GamePlayer, size.w, size.h);
        GamePlayer.noCollision = false;
        GameMap.RebuildEventIndexes();

        const bool byPlayer = GameMap.events.empty() || Coin(25);
        const Game_Character& mover =
            byPlayer ? static_cast<const Game_Character&>(GamePlayer)
                     : GameMap.events[static_cast<size_t>(Pick(0, static_cast<int>(GameMap.events.size()) - 1))];
        const int x = Coin(70) ? mover.x : Coordinate(size.w), y = Coin(70) ? mover.y : Coordinate(size.h);
        for (int d = 0; d <= 10; ++d) {
          const bool expected = PlainCanMove(mover, x, y, d);
          ASSERT_EQ(mover.CanMove(x, y, d), expected)
              << "map " << size.w << "x" << size.h << " loop " << GameMap.loopHorizontal << GameMap.loopVertical
              << " world " << world << " round " << round << " mover " << mover.id << " from " << x << "," << y
              << " direction " << d;
          ++steps;
          blocked += expected ? 0 : 1;
        }
      }
    }
  }
  // Both answers came up often enough for the comparison to mean something.
  EXPECT_GT(blocked, steps / 5);
  EXPECT_LT(blocked, steps * 4 / 5);
}

}  // namespace

// Map events moving on their own: random steps, approaching the player, steps toward an
// event or a tile, and the step family that lets a moving event touch the player.
#include <cstdlib>

#include "gamedata/game_data_version.h"
#include "gamedata/random.h"
#include "map/character_settings.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"

namespace {

// A keypad direction as unit offsets plus the character's step method; TryMoveDirection scales the
// offsets by stepLength.
struct StepOf {
  int dx, dy;
  void (Game_Character::*move)(bool);
};

// Only the eight directions around 5 answer true; any other value leaves out untouched.
bool StepFor(int direction, StepOf& out) {
  switch (direction) {
    case 1: out = {-1, 1, &Game_Character::MoveDownLeft}; return true;
    case 2: out = {0, 1, &Game_Character::MoveDown}; return true;
    case 3: out = {1, 1, &Game_Character::MoveDownRight}; return true;
    case 4: out = {-1, 0, &Game_Character::MoveLeft}; return true;
    case 6: out = {1, 0, &Game_Character::MoveRight}; return true;
    case 7: out = {-1, -1, &Game_Character::MoveUpLeft}; return true;
    case 8: out = {0, -1, &Game_Character::MoveUp}; return true;
    case 9: out = {1, -1, &Game_Character::MoveUpRight}; return true;
    default: return false;
  }
}

int MoveDirections() { return CharacterSettingByte(kSettingMoveDirections); }

// The shortest offset on a looping axis, wide enough for a route's tile far off the map.
int64_t WideLoopOffset(int64_t d, int size, bool loops) {
  if (!loops) return d;
  // A map of size tiles spans size * 2 half tiles. For size 20 the span is 40, so d = 35 becomes
  // -5.
  const int64_t span = int64_t{size} * 2;
  if (std::llabs(d - span) < std::llabs(d)) d -= span;
  if (std::llabs(d + span) < std::llabs(d)) d += span;
  return d;
}

}  // namespace

bool Game_Event::TryMoveDirection(int dir, bool turn) {
  StepOf step;
  if (!StepFor(dir, step)) return false;
  const int s = stepLength;
  // Direction 3 with stepLength 2 from (10, 10) checks (12, 12).
  const int tx = x + step.dx * s, ty = y + step.dy * s;
  const bool ranges = ContactRange(1) != 0 || ContactRange(2) != 0;
  // The touch test uses the start position, before the move. It runs when the step is blocked or
  // when either contact range is nonzero, so a blocked event can still touch the player.
  if (!CanMove(x, y, dir) || ranges) CheckTouchPlayer(tx, ty);
  const int oldX = x, oldY = y;
  (this->*step.move)(turn);
  return x != oldX || y != oldY;
}

void Game_Event::MoveTypeRandom() {
  // Rolls 0 to 3 try a random step, 4 steps forward, and 5 only resets stopCount.
  switch (Random(0) % 6) {
    case 4: TryMoveForward(); break;
    case 5: stopCount = 0; break;
    default: TryMoveRandom(); break;
  }
}

void Game_Event::MoveTypeApproach() {
  const int dx = LoopOffset(x - GamePlayer.x, GameMap.GetWidth(), GameMap.loopHorizontal);
  const int dy = LoopOffset(y - GamePlayer.y, GameMap.GetHeight(), GameMap.loopVertical);
  // Within 20 half tiles, summed over both axes, four of six rolls head for the player; farther
  // off, the event only wanders.
  if (std::llabs(int64_t{dx}) + std::llabs(int64_t{dy}) < 20) {
    switch (Random(0) % 6) {
      case 4: TryMoveRandom(); break;
      case 5: TryMoveForward(); break;
      default: TryMoveTowardPlayer(); break;
    }
  } else {
    TryMoveRandom();
  }
}

void Game_Event::TryMoveRandom() {
  static constexpr int kEight[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  const int ways = MoveDirections();
  // Masking with 3 keeps to the first four entries, which are straight; settings other than 8 or 4
  // take no step.
  if (ways == 8) TryMoveDirection(kEight[Random(0) & 7], false);
  else if (ways == 4) TryMoveDirection(kEight[Random(0) & 3], false);
}

void Game_Event::TryMoveForward() { TryMoveDirection(direction, false); }

void Game_Event::TryMoveToward(int64_t tx, int64_t ty) {
  const int64_t dx = WideLoopOffset(x - tx, GameMap.GetWidth(), GameMap.loopHorizontal);
  const int64_t dy = WideLoopOffset(y - ty, GameMap.GetHeight(), GameMap.loopVertical);
  if (dx == 0 && dy == 0) return;
  // dx is start minus target, so dx <= 0 means the target lies right or level and picks 6. From
  // (10, 10) toward (14, 6), the eight-way step is 9.
  const int horizontal = dx <= 0 ? 6 : 4, vertical = dy <= 0 ? 2 : 8;
  const int ways = MoveDirections();
  if (ways == 8) {
    slideOnce = true;
    if (dx == 0) TryMoveDirection(vertical, true);
    else if (dy == 0) TryMoveDirection(horizontal, true);
    else TryMoveDirection(vertical == 2 ? (horizontal == 6 ? 3 : 1) : (horizontal == 6 ? 9 : 7), true);
  } else if (ways == 4) {
    int64_t ax = std::llabs(dx), ay = std::llabs(dy);
    // A tie is broken at random by counting one axis as longer.
    if (ax == ay) {
      if (Random(0) % 2 == 0) ++ax;
      else ++ay;
    }
    if (ax > ay) {
      TryMoveDirection(horizontal, true);
      // If the first step left the fine position at rest, the other axis is tried, but only when
      // the target differs on it.
      if (!UpdateMovingFlag() && dy != 0) TryMoveDirection(vertical, true);
    } else {
      TryMoveDirection(vertical, true);
      if (!UpdateMovingFlag() && dx != 0) TryMoveDirection(horizontal, true);
    }
  }
}

void Game_Event::TryMoveTowardPlayer() { TryMoveToward(GamePlayer.x, GamePlayer.y); }

bool Game_Event::TryMoveTowardTarget(bool byEvent, int a, int b) {
  // Older game data take the character's own step toward a target.
  if (GameDataVersion < 340) return MoveTowardTarget(byEvent, a, b);
  int64_t tx = 2 * int64_t{a}, ty = 2 * int64_t{b};
  if (byEvent) {
    // A negative ID, or one that names no event, gives nothing to do.
    const Game_Event* target = a < 0 ? nullptr : GameMap.FindEvent(a);
    if (target == nullptr) return false;
    // A target left between cells by pixel moves counts one half tile further once its leftover
    // pixels reach a quarter chip.
    tx = target->x + (target->pendingStepX >= ChipSize / 4 ? 1 : 0);
    ty = target->y + (target->pendingStepY >= ChipSize / 4 ? 1 : 0);
  }
  // Already being there answers false; otherwise the answer is true once a step is tried, even if
  // it was blocked.
  if (WideLoopOffset(x - tx, GameMap.GetWidth(), GameMap.loopHorizontal) == 0 &&
      WideLoopOffset(y - ty, GameMap.GetHeight(), GameMap.loopVertical) == 0)
    return false;
  TryMoveToward(tx, ty);
  return true;
}

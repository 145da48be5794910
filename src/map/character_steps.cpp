// A character's steps: the collision test of one step, the eight single steps with the
// slide along a blocked diagonal, random, pursuit and flight steps, placing a character,
// and the wrap of the player's reference position.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"
#include "gamedata/game_data_version.h"
#include "gamedata/random.h"
#include "foundation/game_state_reset.h"
#include "map/character_settings.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"

// Where a move started, copied by OriginLocationText into an error's location when no event
// command is running; the registrar at the end of the file resets it with the game state.
MoveOrigin MoveOriginLocation;

namespace {

// A step's change of cell in half-tile units. Any direction outside the eight returns a zero
// offset.
struct StepOffset { int dx, dy; };

// Directions follow a keypad layout, matching the move methods below: 2 down (+y), 8 up, 4 left, 6
// right, and 1, 3, 7 and 9 the diagonals. Each component has length s, so OffsetOf(9, 2) is {2,
// -2}.
StepOffset OffsetOf(int d, int s) {
  switch (d) {
    case 1: return {-s, s};
    case 2: return {0, s};
    case 3: return {s, s};
    case 4: return {-s, 0};
    case 6: return {s, 0};
    case 7: return {-s, -s};
    case 8: return {0, -s};
    case 9: return {s, -s};
    default: return {0, 0};
  }
}

// The remainder by m, keeping the sign of v; v itself when m is 0 (no map). Positions
// mostly lie on the map already and skip the division.
int64_t Rem(int64_t v, int64_t m) {
  // C++ % keeps the sign of v. With m = 20, Rem(12, 20) is 12 at once, Rem(25, 20) is 5, and
  // Rem(-1, 20) stays -1, so a negative position is never lifted into the map.
  if (v >= 0 && v < m) return v;
  return m != 0 ? v % m : v;
}

// True when one step of c.stepLength from (x, y) in direction d is refused. The order is: the map
// edge on a non-looping axis, or a looping axis of size 0. A through character then passes. Next
// come the tiles, leaving the source and entering the target, then events in the way, then the
// player.
bool BlocksStepOnce(const Game_Character& c, int x, int y, int d) {
  const int64_t w2 = int64_t{GameMap.GetWidth()} * 2, h2 = int64_t{GameMap.GetHeight()} * 2;
  const int s = c.stepLength;
  const StepOffset o = OffsetOf(d, s);
  int64_t tx = int64_t{x} + o.dx, ty = int64_t{y} + o.dy;
  if (GameMap.loopHorizontal) {
    if (w2 == 0) return true;
    tx = Rem(tx, w2);
  } else if (tx < 0 || tx >= w2 - 1) {
    return true;
  }
  if (GameMap.loopVertical) {
    if (h2 == 0) return true;
    ty = Rem(ty, h2);
  } else if (ty < (c.tallCollision ? -1 : 0) || ty >= h2 - 1) {
    return true;
  }
  if (c.through) return false;

  if (!GameMap.IsPassable(x, y, d, s, c.tallCollision)) return true;
  // 10 - d is the opposite direction (6 gives 4, 1 gives 9), so the target tile is tested as
  // entered from the side the character comes from.
  if (!GameMap.IsPassable(static_cast<int>(tx), static_cast<int>(ty), 10 - d, s,
                          c.tallCollision))
    return true;

  // The rows and columns an event may stand on to be in the way: the columns x - 1, x and
  // x + 1 around the target, wrapped by 2W; its row, wrapped by 2H, and for a tall event
  // the row below and, on a half-tile step of a tall character, the row above.
  const int64_t rowHere = Rem(ty, h2), rowBelow = Rem(ty + 1, h2);
  const bool rowAboveCounts = s == 2 && c.tallCollision;
  const int64_t rowAbove = Rem(ty - 1, h2);
  const int64_t columnLeft = Rem(tx - 1, w2), columnRight = Rem(tx + 1, w2);
  auto columnsOverlap = [&](int64_t ex) { return ex == columnLeft || ex == tx || ex == columnRight; };

  // A non-player-side character without noCollision is stopped by any overlapping event that is
  // not through. Every other character is stopped only by events with a graphic.
  const bool collides = !c.isPlayerSide && !c.noCollision;
  for (const Game_Event& e : GameMap.events) {
    if (e.id == c.id || e.through) continue;
    const int64_t ey = Rem(e.y, h2);
    const bool rows = e.tallCollision ? (ey == ty || ey == rowBelow || (rowAboveCounts && ey == rowAbove))
                                      : ey == rowHere;
    if (!rows || !columnsOverlap(Rem(e.x, w2))) continue;
    if (collides || e.HasGraphic()) return true;
  }

  // Only non-player-side characters are stopped by the player. They are stopped only when the
  // player is not through and the moving character itself has a graphic.
  if (!c.isPlayerSide) {
    const Game_Character& p = GamePlayer;
    // The player covers its own row and, when tall, the row above its y.
    const bool rows = Rem(p.y, h2) == ty || (p.tallCollision && Rem(int64_t{p.y} - 1, h2) == ty);
    if (rows && columnsOverlap(Rem(p.x, w2)) && !p.through && c.HasGraphic()) return true;
  }
  return false;
}

// The place a report of a position outside the map names: the running command's, or,
// when no command runs (a transfer carried out by the map scene), the move's origin.
std::string OriginLocationText() {
  const EventLocation running = CurrentEventLocation(false);
  if (running.commandRunning) return FormatProcessingLocation(running);
  EventLocation origin;
  origin.mapEventId = MoveOriginLocation.mapEventId;
  origin.commonEventId = MoveOriginLocation.commonEventId;
  origin.line = MoveOriginLocation.line;
  return FormatProcessingLocation(origin);
}

// Reports the character ID, the requested position and the map ID, then the largest position (w -
// 1, h - 1), with the location from OriginLocationText.
void ReportOutsideMap(int id, int x, int y, int w, int h) {
  ReportError(true,
              FormatMessageText(GetMessageText(L"エラー：キャラクター%dをマップ外[X%d Y%d](Map%d)に場所移動させようとしました"),
                                id, x, y, GameMap.mapId),
              FormatMessageText(GetMessageText(L"強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です"),
                                w - 1, h - 1),
              OriginLocationText());
}

}  // namespace

// A single-unit step of a tall character must also pass from the row above (cy - 1), so both
// halves of its body can move. Any other step is tested once.
bool Game_Character::CanMove(int cx, int cy, int d) const {
  if (BlocksStepOnce(*this, cx, cy, d)) return false;
  if (stepLength != 1 || !tallCollision) return true;
  return !BlocksStepOnce(*this, cx, cy - 1, d);
}

// noCollision passes without even a bounds test. Otherwise the wrapped target must be in bounds
// first. On a non-looping map Rem leaves a negative target as it is: -1 stays -1, so IsInBounds
// refuses it.
bool Game_Character::IsPassableStep(int cx, int cy, int d) const {
  if (noCollision) return true;
  const StepOffset o = OffsetOf(d, stepLength);
  const int64_t w2 = int64_t{GameMap.GetWidth()} * 2, h2 = int64_t{GameMap.GetHeight()} * 2;
  const int64_t tx = Rem(int64_t{cx} + o.dx, w2), ty = Rem(int64_t{cy} + o.dy, h2);
  if (!GameMap.IsInBounds(static_cast<int>(tx), static_cast<int>(ty), false)) return false;
  return CanMove(cx, cy, d);
}

// True unless an event that is not the player, not through and has a graphic covers column x - 1
// or x on the rows below. The row rule depends on the game-data version and on exactRow.
bool IsCellFreeOfEvents(int x, int y, bool exactRow) {
  const int64_t w2 = int64_t{GameMap.GetWidth()} * 2, h2 = int64_t{GameMap.GetHeight()} * 2;
  const int64_t h = GameMap.GetHeight();
  for (const Game_Event& e : GameMap.events) {
    if (e.id == GamePlayer.id) continue;
    bool rows;
    if (GameDataVersion < 340) {
      rows = e.tallCollision ? (Rem(e.y, h2) == int64_t{y} - 1 || Rem(e.y, h2) == Rem(y, h2))
                             : Rem(e.y, h2) == Rem(y, h2);
    } else if (e.tallCollision) {
      rows = Rem(int64_t{e.y} + 1, h2) == Rem(y, h2) || Rem(e.y, h2) == Rem(y, h2);
    } else if (!exactRow) {
      // Compares tile rows: the event's row is rounded up to even, and y is rounded toward zero to
      // even. For example, e.y = 3 with h = 10 gives (2 + 10) * 2 = 24, wrapped to 4, and y = 5
      // gives 4, so they match.
      const int64_t tileRow = Rem(((int64_t{e.y} + 1) / 2 + h) * 2, h2);
      const int64_t yEven = y >= 0 ? (y & ~1) : -((-int64_t{y}) & ~int64_t{1});
      rows = tileRow == Rem(yEven, h2);
    } else {
      rows = Rem(int64_t{e.y} + 1, h2) == Rem(y, h2);
    }
    const int64_t ex = Rem(e.x, w2);
    const bool columns = ex == Rem(int64_t{x} - 1, w2) || ex == Rem(x, w2);
    if (rows && columns && !e.through && e.HasGraphic()) return false;
  }
  return true;
}

namespace {

// After a step: a positive sub-step offset is dropped when a further step the same way
// from the new cell is refused.
void RightTest(Game_Character& c) {
  if (c.pendingStepX > 0 && !c.CanMove(c.x, c.y, 6)) c.pendingStepX = 0;
}
void DownTest(Game_Character& c) {
  if (c.pendingStepY > 0 && !c.CanMove(c.x, c.y, 2)) c.pendingStepY = 0;
}

}  // namespace

// With turnFirst the character faces d and stopCount restarts even when the step is refused. A
// step that is made moves by stepLength, records the step for player-side characters and sets
// lastStepDirection.
void Game_Character::StepStraight(int d, bool turnFirst) {
  if (turnFirst && !directionFix) {
    direction = static_cast<int16_t>(d);
    stopCount = 0;
  }
  const bool free = CanMove(x, y, d);
  if (free) {
    if (!directionFix) direction = static_cast<int16_t>(d);
    const StepOffset o = OffsetOf(d, stepLength);
    x += o.dx;
    y += o.dy;
    stopCount = 0;
    if (isPlayerSide) GamePlayer.RecordStep(d);
    lastStepDirection = d;
  }
  // After a step down or right, DownTest or RightTest drops the sub-step offset on that axis if
  // the way on is shut. A refused step left or up clears the pending X or Y offset.
  switch (d) {
    case 2: if (free) DownTest(*this); break;
    case 6: if (free) RightTest(*this); break;
    case 4: if (!free) pendingStepX = 0; break;
    case 8: if (!free) pendingStepY = 0; break;
    default: break;
  }
}

// v and h are the vertical (2 or 8) and horizontal (4 or 6) parts of d.
void Game_Character::StepDiagonal(int d, bool turnFirst) {
  const int v = d <= 3 ? 2 : 8;
  const int h = (d == 1 || d == 7) ? 4 : 6;
  int f = v;
  // Without eight-way facing the character faces v. When it already faces opposite to h, it faces
  // h instead: d = 7 while facing 6 gives f = 4.
  if (eightWayFacing) f = d;
  else if (direction == 10 - h) f = h;
  if (turnFirst && !directionFix) {
    direction = static_cast<int16_t>(f);
    stopCount = 0;
  }
  const StepOffset o = OffsetOf(d, stepLength);
  enum { kNone, kDiagonal, kAlongV, kAlongH } taken = kNone;
  // A diagonal step needs both L-shaped paths free: vertical then horizontal from the shifted row,
  // and horizontal then vertical from the shifted column.
  if (CanMove(x, y, v) && CanMove(x, y + o.dy, h) && CanMove(x, y, h) && CanMove(x + o.dx, y, v)) {
    lastStepDirection = d;
    if (!directionFix) direction = static_cast<int16_t>(f);
    x += o.dx;
    y += o.dy;
    stopCount = 0;
    if (isPlayerSide) GamePlayer.RecordStep(d);
    taken = kDiagonal;
  } else if (slideOnBlockedDiagonal || slideOnce) {
    int axis = 0;
    if (lastStepDirection != v && CanMove(x, y, v)) axis = v;
    else if (CanMove(x, y, h)) axis = h;
    else if (CanMove(x, y, v)) axis = v;
    if (axis != 0) {
      lastStepDirection = axis;
      if (!directionFix) direction = static_cast<int16_t>(f);
      const StepOffset a = OffsetOf(axis, stepLength);
      x += a.dx;
      y += a.dy;
      stopCount = 0;
      if (isPlayerSide) GamePlayer.RecordStep(axis);
      taken = axis == v ? kAlongV : kAlongH;
    }
  }
  // When nothing moved, the sub-step offsets are left as they are.
  if (taken == kNone) return;
  // A down or right part that was taken runs DownTest or RightTest. The part a slide left out has
  // its offset cleared, except on a down-right slide, which clears neither.
  switch (d) {
    case 1:
      if (taken == kDiagonal) DownTest(*this);
      else if (taken == kAlongV) { pendingStepX = 0; DownTest(*this); }
      else pendingStepY = 0;
      break;
    case 3:
      if (taken == kDiagonal) { RightTest(*this); DownTest(*this); }
      else if (taken == kAlongV) DownTest(*this);
      else RightTest(*this);
      break;
    case 7:
      if (taken == kAlongV) pendingStepX = 0;
      else if (taken == kAlongH) pendingStepY = 0;
      break;
    case 9:
      if (taken == kDiagonal) RightTest(*this);
      else if (taken == kAlongV) pendingStepX = 0;
      else { pendingStepY = 0; RightTest(*this); }
      break;
    default: break;
  }
}

void Game_Character::MoveDown(bool turnFirst) { StepStraight(2, turnFirst); }
void Game_Character::MoveLeft(bool turnFirst) { StepStraight(4, turnFirst); }
void Game_Character::MoveRight(bool turnFirst) { StepStraight(6, turnFirst); }
void Game_Character::MoveUp(bool turnFirst) { StepStraight(8, turnFirst); }
void Game_Character::MoveDownLeft(bool turnFirst) { StepDiagonal(1, turnFirst); }
void Game_Character::MoveDownRight(bool turnFirst) { StepDiagonal(3, turnFirst); }
void Game_Character::MoveUpLeft(bool turnFirst) { StepDiagonal(7, turnFirst); }
void Game_Character::MoveUpRight(bool turnFirst) { StepDiagonal(9, turnFirst); }

namespace {

// Runs the move method of direction d. Direction 5 or any other value does nothing.
void StepIn(Game_Character& c, int d, bool turnFirst) {
  switch (d) {
    case 1: c.MoveDownLeft(turnFirst); break;
    case 2: c.MoveDown(turnFirst); break;
    case 3: c.MoveDownRight(turnFirst); break;
    case 4: c.MoveLeft(turnFirst); break;
    case 6: c.MoveRight(turnFirst); break;
    case 7: c.MoveUpLeft(turnFirst); break;
    case 8: c.MoveUp(turnFirst); break;
    case 9: c.MoveUpRight(turnFirst); break;
    default: break;
  }
}

// Offsets to a point, the shorter way round on a looping axis.
void OffsetTo(const Game_Character& c, int64_t tx, int64_t ty, int64_t& dx, int64_t& dy) {
  dx = int64_t{c.x} - tx;
  dy = int64_t{c.y} - ty;
  const int64_t w2 = int64_t{GameMap.GetWidth()} * 2, h2 = int64_t{GameMap.GetHeight()} * 2;
  if (GameMap.loopHorizontal) {
    // dx is self minus target, so a positive dx means the target lies left. With w2 = 20 and dx =
    // 15, |15 - 20| = 5 < 15 gives dx = -5, the short way across the seam.
    if (std::llabs(dx - w2) < std::llabs(dx)) dx -= w2;
    else if (std::llabs(dx + w2) < std::llabs(dx)) dx += w2;
  }
  if (GameMap.loopVertical) {
    if (std::llabs(dy - h2) < std::llabs(dy)) dy -= h2;
    else if (std::llabs(dy + h2) < std::llabs(dy)) dy += h2;
  }
}

void OffsetToPlayer(const Game_Character& c, int64_t& dx, int64_t& dy) {
  OffsetTo(c, GamePlayer.x, GamePlayer.y, dx, dy);
}

// The player, from game-data version 340, touches what stands on a cell it cannot step
// onto before each step toward a target.
void StepTowardTarget(Game_Character& c, int d) {
  // This applies only to the player object itself; party members are player-side too but are
  // skipped. The triggers are checked at the unwrapped target cell before the step that will be
  // refused.
  if (c.isPlayerSide && &c == &GamePlayer && GameDataVersion >= 340 && !c.IsPassableStep(c.x, c.y, d)) {
    const int s = c.stepLength;
    const int dx = (d % 3 == 0) ? s : (d % 3 == 1) ? -s : 0;
    const int dy = d <= 3 ? s : d >= 7 ? -s : 0;
    GamePlayer.CheckTriggersAt(c.x + dx, c.y + dy, 0);
  }
  StepIn(c, d, true);
}

// The character a target code names: -2 the player, -3 to -7 a party member, 0 and up a
// map event by its ID; null for anything else.
const Game_Character* TargetCharacter(int code) {
  if (code == -2) return &GamePlayer;
  if (code <= -3 && code >= -7) {
    const size_t member = static_cast<size_t>(-code - 3);
    return member < GamePlayer.party.size() ? &GamePlayer.party[member] : nullptr;
  }
  if (code >= 0) return GameMap.FindEvent(code);
  return nullptr;
}

}  // namespace

bool Game_Character::MoveTowardTarget(bool byCharacter, int a, int b) {
  // Coordinate targets are tiles, doubled here to half-tile units. A character target adds one
  // unit when its pending offset has reached a quarter chip.
  int64_t tx = 2 * int64_t{a}, ty = 2 * int64_t{b};
  if (byCharacter) {
    const Game_Character* target = TargetCharacter(a);
    // This returns false for an unknown target, when the character is already there, or under a
    // direction setting other than 8 or 4. Otherwise it returns true, even if the step was
    // refused.
    if (target == nullptr) return false;
    tx = target->x + (target->pendingStepX >= ChipSize / 4 ? 1 : 0);
    ty = target->y + (target->pendingStepY >= ChipSize / 4 ? 1 : 0);
  }
  int64_t dx, dy;
  OffsetTo(*this, tx, ty, dx, dy);
  if (dx == 0 && dy == 0) return false;
  const int setting = CharacterSettingByte(kSettingMoveDirections);
  // With eight directions slideOnce is set so a blocked diagonal slides. For dx = -3 and dy = 2
  // (target right and above) the step is 9.
  if (setting == 8) {
    slideOnce = true;
    if (dx == 0) StepTowardTarget(*this, dy > 0 ? 8 : 2);
    else if (dy == 0) StepTowardTarget(*this, dx > 0 ? 4 : 6);
    else if (dx <= 0) StepTowardTarget(*this, dy > 0 ? 9 : 3);
    else StepTowardTarget(*this, dy > 0 ? 7 : 1);
    return true;
  }
  if (setting != 4) return false;
  int64_t h = std::llabs(dx), v = std::llabs(dy);
  // A tie gets one axis made longer at random, so the choice below never sees equal lengths.
  if (h == v) {
    if ((Random(0) & 1) == 0) ++h;
    else ++v;
  }
  // The step goes along the longer axis first. If UpdateMovingFlag then reports no movement and
  // the other axis still has distance, that axis is tried.
  if (h > v) {
    StepTowardTarget(*this, dx <= 0 ? 6 : 4);
    if (!UpdateMovingFlag() && dy != 0) StepTowardTarget(*this, dy > 0 ? 8 : 2);
  } else {
    StepTowardTarget(*this, dy <= 0 ? 2 : 8);
    if (!UpdateMovingFlag() && dx != 0) StepTowardTarget(*this, dx > 0 ? 4 : 6);
  }
  return true;
}

void Game_Character::MoveRandom() {
  // Setting 8 draws any of the eight entries; setting 4 draws only the first four, the straight
  // steps. Any other setting makes no step, and no step turns the character first.
  static constexpr int kSteps[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  const int setting = CharacterSettingByte(kSettingMoveDirections);
  if (setting == 8) StepIn(*this, kSteps[Random(0) & 7], false);
  else if (setting == 4) StepIn(*this, kSteps[Random(0) & 3], false);
}

// The same choice as MoveTowardTarget, aimed at the player, without the trigger check and with no
// result.
void Game_Character::MoveTowardPlayer() {
  int64_t dx, dy;
  OffsetToPlayer(*this, dx, dy);
  if (dx == 0 && dy == 0) return;
  const int setting = CharacterSettingByte(kSettingMoveDirections);
  if (setting == 8) {
    slideOnce = true;
    if (dx == 0) StepIn(*this, dy > 0 ? 8 : 2, true);
    else if (dy == 0) StepIn(*this, dx > 0 ? 4 : 6, true);
    else if (dx <= 0) StepIn(*this, dy > 0 ? 9 : 3, true);
    else StepIn(*this, dy > 0 ? 7 : 1, true);
    return;
  }
  if (setting != 4) return;
  int64_t a = std::llabs(dx), b = std::llabs(dy);
  if (a == b) {
    if ((Random(0) & 1) == 0) ++a;
    else ++b;
  }
  if (a > b) {
    StepIn(*this, dx <= 0 ? 6 : 4, true);
    if (!UpdateMovingFlag() && dy != 0) StepIn(*this, dy > 0 ? 8 : 2, true);
  } else {
    StepIn(*this, dy <= 0 ? 2 : 8, true);
    if (!UpdateMovingFlag() && dx != 0) StepIn(*this, dx > 0 ? 4 : 6, true);
  }
}

void Game_Character::MoveAwayFromPlayer() {
  int64_t dx, dy;
  OffsetToPlayer(*this, dx, dy);
  if (dx == 0 && dy == 0) return;
  int64_t a = std::llabs(dx), b = std::llabs(dy);
  if (CharacterSettingByte(kSettingMoveDirections) == 8 && GameDataVersion >= 220) {
    slideOnce = true;
    // Away from the player, a diagonal is used when neither distance exceeds three times the
    // other: a = 1, b = 3 steps diagonally, while a = 1, b = 4 steps straight vertically.
    if (a != 0 && b != 0 && b <= 3 * a && a <= 3 * b) {
      if (dx <= 0) StepIn(*this, dy > 0 ? 1 : 7, true);
      else StepIn(*this, dy > 0 ? 3 : 9, true);
    } else if (a <= b) {
      StepIn(*this, dy > 0 ? 2 : 8, true);
    } else {
      StepIn(*this, dx > 0 ? 6 : 4, true);
    }
    return;
  }
  // Before game-data version 220, or under any setting but 8, the four-way rule applies. Unlike
  // the other pursuit methods it runs for every setting value.
  if (a == b) {
    if ((Random(0) & 1) == 0) ++a;
    else ++b;
  }
  if (b < a) {
    StepIn(*this, dx <= 0 ? 4 : 6, true);
    if (!UpdateMovingFlag() && dy != 0) StepIn(*this, dy > 0 ? 2 : 8, true);
  } else {
    StepIn(*this, dy <= 0 ? 8 : 2, true);
    if (!UpdateMovingFlag() && dx != 0) StepIn(*this, dx > 0 ? 6 : 4, true);
  }
}

void Game_Character::MoveForward() {
  // Facing 5 never steps; any other facing outside the eight makes StepIn do nothing.
  if (direction != 5) StepIn(*this, direction, false);
}

// directionFix is forced for the step so the character backs off still facing the same way, and
// its own value is restored afterward.
void Game_Character::MoveBackward() {
  const bool fixed = directionFix;
  directionFix = true;
  if (direction >= 1 && direction <= 9 && direction != 5) StepIn(*this, 10 - direction, false);
  directionFix = fixed;
}

// halfTileUnits set means the coordinates are already in half-tile units (range 0 to 2w - 1, kept
// as given); otherwise they are tiles (0 to w - 1) stored doubled. For example, on a 10-wide
// non-looping map, tile 12 is reported, clamped to 9 and stored as 18; on a looping map it wraps
// to 2 and is stored as 4.
void Game_Character::MoveTo(int toX, int toY, int halfTileUnits) {
  const int u = halfTileUnits != 0 ? 1 : 0;
  const int64_t w = GameMap.GetWidth(), h = GameMap.GetHeight();
  int64_t px = toX, py = toY;
  if (w >= 1 && h >= 1) {
    const int64_t maxX = (u + 1) * w - 1, maxY = (u + 1) * h - 1;
    // Outside on an axis that does not loop: reported and clamped on both sides. A
    // looping axis wraps the position into the map instead.
    const bool outX = !GameMap.loopHorizontal && (px < 0 || px > maxX);
    const bool outY = !GameMap.loopVertical && (py < 0 || py > maxY);
    if (outX || outY) ReportOutsideMap(id, toX, toY, static_cast<int>(w), static_cast<int>(h));
    if (!GameMap.loopHorizontal) px = std::clamp<int64_t>(px, 0, maxX);
    if (!GameMap.loopVertical) py = std::clamp<int64_t>(py, 0, maxY);
    const int64_t spanX = (u + 1) * w, spanY = (u + 1) * h;
    // The double modulo lifts negatives on a looping axis: -1 with span 10 becomes 9. A clamped
    // axis is already inside and stays unchanged.
    px = ((px % spanX) + spanX) % spanX;
    py = ((py % spanY) + spanY) % spanY;
    x = static_cast<int32_t>(px * (2 - u));
    y = static_cast<int32_t>(py * (2 - u));
  } else {
    x = static_cast<int32_t>(std::max<int64_t>(0, px) * (2 - u));
    y = static_cast<int32_t>(std::max<int64_t>(0, py) * (2 - u));
  }
  // The real position is set straight to the cell, so the character appears there with no glide.
  // The pending offsets are cleared too.
  realX = static_cast<int32_t>(int64_t{x} * ChipSize * 2);
  realY = static_cast<int32_t>(int64_t{y} * ChipSize * 2);
  pendingStepX = pendingStepY = 0;
  directionBeforeEvent = 0;
}

// Values within 1 of the low edge gain 2 * w, and values at or above w - 2 lose 2 * w. With w =
// 10, x = 1 becomes 21 and x = 8 becomes -12. The result tells whether a wrap happened, and mode 0
// answers true without change.
bool WrapCoordinate(int axisMode, int& x, int& y) {
  const int w = GameMap.GetWidth(), h = GameMap.GetHeight();
  auto wrapX = [&] {
    if (x <= 1) { x += 2 * w; return true; }
    if (x >= w - 2) { x -= 2 * w; return true; }
    return false;
  };
  auto wrapY = [&] {
    if (y <= 1) { y += 2 * h; return true; }
    if (y >= h - 2) { y -= 2 * h; return true; }
    return false;
  };
  switch (axisMode) {
    case 0: return true;
    case 1: return wrapX();
    case 2: return wrapY();
    case 3: {
      // In mode 3, y is wrapped only when x was, and the result follows x alone.
      if (!wrapX()) return false;
      wrapY();
      return true;
    }
    default: return false;
  }
}

namespace {
// Puts MoveOriginLocation back to its default whenever the game state is reset.
const GameStateRegistrar kMoveOriginReset{"move origin", [] { MoveOriginLocation = MoveOrigin{}; }};
}  // namespace

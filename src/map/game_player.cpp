/*
 * Runs the player character and the party that follows it. UpdateInput turns direction input into
 * steps, updates the character and moves the party along the recorded step and pixel histories. It
 * also scrolls the view with the player's fine movement, wraps across looping edges and tests
 * event triggers: touch on arriving at a cell, and the decide key for the player's own cell and
 * the cell ahead. Each trigger test goes through ForEachEventCase, which visits every event at
 * each loop case the map allows, and StartEvent sets startFlag on each match that has commands and
 * no erase fade. The party globals are reset together with the player by a registered game-state
 * reset.
 */
#include "map/game_player.h"

#include <algorithm>
#include <cstdlib>

#include "display/screen.h"
#include "foundation/game_state_reset.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_sound.h"
#include "gamedata/variables.h"
#include "map/character_settings.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/map_units.h"
#include "sound_input/input.h"
#include "text/message_window.h"

Game_Player GamePlayer;
bool PartyFollowing = false;
int16_t PartySpacing = 1;

namespace {

struct Offset {
  int dx, dy;
};
// Directions follow the numeric keypad: 8 is up (dy -1), 2 is down, 4 is left and 6 is right.
// Direction 5 and any unknown value give no offset.
Offset OffsetOf(int d) {
  switch (d) {
    case 1: return {-1, 1};
    case 2: return {0, 1};
    case 3: return {1, 1};
    case 4: return {-1, 0};
    case 6: return {1, 0};
    case 7: return {-1, -1};
    case 8: return {0, -1};
    case 9: return {1, -1};
    default: return {0, 0};
  }
}

int DirectionOf(int dx, int dy) {
  static constexpr int kTable[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
  // Only the signs count. For example, (3, -2) selects row 0, column 2, which is 9, and (0, 0)
  // gives 5.
  return kTable[(dy > 0) - (dy < 0) + 1][(dx > 0) - (dx < 0) + 1];
}

void Step(Game_Character& c, int d, bool turn) {
  switch (d) {
    case 1: c.MoveDownLeft(turn); break;
    case 2: c.MoveDown(turn); break;
    case 3: c.MoveDownRight(turn); break;
    case 4: c.MoveLeft(turn); break;
    case 6: c.MoveRight(turn); break;
    case 7: c.MoveUpLeft(turn); break;
    case 8: c.MoveUp(turn); break;
    case 9: c.MoveUpRight(turn); break;
    default: break;
  }
}

// The page's reach bytes of an event: 1 sideways, 2 up and down.
void Reach(const Game_Event& e, int& b1, int& b2) {
  b1 = e.ContactRange(1);
  b2 = e.ContactRange(2);
}

// A match starts its event when it has commands and no erase fade runs; it counts as a
// match either way.
void StartEvent(Game_Event& e) {
  // The size must be over 1 because every list ends with the appended end command.
  if (e.commands && e.commands->size() > 1 && e.eraseFadeTotal == -1) e.startFlag = true;
}

constexpr int kCameraOffsetXValue = 61, kCameraOffsetYValue = 62;  // system values

int CameraOffsetX() { return LiveVariables.GetSystemVariable(kCameraOffsetXValue); }
int CameraOffsetY() { return LiveVariables.GetSystemVariable(kCameraOffsetYValue); }

bool Considered(const Game_Player::TriggerSet& set, int trigger) {
  // A trigger outside the set, such as a negative one, never counts.
  return trigger >= 0 && trigger < static_cast<int>(set.size()) && set[static_cast<size_t>(trigger)];
}

// Tries every event at each loop case; `test` answers 1 match (go on), 2 match (stop), 0 none.
template <typename Test>
bool ForEachEventCase(Test test) {
  // Case 0 takes positions as they are, and cases 1 to 3 take them wrapped across the looping
  // axes. Jumping events are skipped. A result of 1 goes on through every event and case, so an
  // event may match more than once; a result of 2 ends the walk at once. The answer is whether any
  // event matched.
  bool any = false;
  for (int c = 0; c <= 3; ++c) {
    if ((c == 1 && !GameMap.loopHorizontal) || (c == 2 && !GameMap.loopVertical) ||
        (c == 3 && !(GameMap.loopHorizontal && GameMap.loopVertical)))
      continue;
    // Indexes, not references: a started event may not change the list, but stay safe.
    for (size_t i = 0; i < GameMap.events.size(); ++i) {
      Game_Event& e = GameMap.events[i];
      int ex = e.x, ey = e.y;
      if (c != 0 && !WrapCoordinate(c, ex, ey)) continue;
      if (e.jumpCount > 0) continue;
      const int r = test(e, ex, ey);
      if (r != 0) any = true;
      if (r == 2) return true;
    }
  }
  return any;
}

// The stored information item 5: the value the variable commands write as the player's or
// a member's item 5, kept in the screen-and-sound record.
int StoredPlayerInfo() { return LiveScreenSound.playerImageNumber; }
int StoredMemberInfo(size_t member) {
  const auto& list = LiveScreenSound.partyImageNumbers;
  // A member beyond the list, or one whose value is -1, takes the player's value. Values below -1
  // become 255; for example, -5 gives 255.
  const int v = member < list.size() ? list[member] : -1;
  if (v == -1) return StoredPlayerInfo();
  return v < -1 ? 255 : v;
}
void SetInfoByte(Game_Character& c, int value) {
  if (c.pageFlags.empty()) c.pageFlags.resize(1);
  // Only the low byte is kept, so 300 is stored as 44. An empty flag list is first grown to one
  // entry.
  c.pageFlags[0] = static_cast<uint8_t>(value & 0xFF);
}

const GameStateRegistrar kPlayerReset{"player", [] {
  GamePlayer = Game_Player{};
  PartyFollowing = false;
  PartySpacing = 1;
}};

}  // namespace

bool MoveDuringEvents() { return GameMap.motion.MoveDuringEvents != 0; }
int32_t ScrollLock() { return GameMap.motion.ScrollMode; }

Game_Player::Game_Player() {
  ApplyMovementSettings();
  graphicName.clear();
  isPlayerSide = true;
  slideOnBlockedDiagonal = true;
  // Item 5 starts as the record's start value (0); the frame step takes the stored value.
  SetInfoByte(*this, 0);
  stepRecorded = false;
  stepHistory.clear();
  moveRoute.commands.clear();
  for (size_t i = 0; i < party.size(); ++i) {
    // Member i gets ID -3 - i, so the IDs run -3, -4 and on. Members pass through and never
    // collide.
    party[i].id = -3 - static_cast<int32_t>(i);
    party[i].through = true;
    party[i].noCollision = true;
  }
}

Game_Player::TriggerSet Game_Player::Triggers(std::initializer_list<int> list) {
  TriggerSet set{};
  for (int t : list)
    if (t >= 0 && t < static_cast<int>(set.size())) set[static_cast<size_t>(t)] = true;
  return set;
}

bool Game_Player::InputReady() {
  // A transition holds input only when both of its flags are set.
  const bool transitionHolds = Screen.TransitionRunning && Screen.TransitionFlag;
  return !UpdateMovingFlag() && !EventRunning() && !forcedRoute && LiveMessageWindow.Showing == 0 && !transitionHolds;
}

bool Game_Player::CheckTriggersHere(const TriggerSet& set) {
  if (EventRunning()) return false;
  // A tall player also reaches the row above its own, through pt.
  const int pt = tallCollision ? 1 : 0;
  return ForEachEventCase([&](Game_Event& e, int ex, int ey) {
    if (!Considered(set, e.trigger)) return 0;
    int b1, b2;
    Reach(e, b1, b2);
    // An event matches from b2 rows above the player down to b2 rows below, plus one row when the
    // event is tall. For example, with reach 0 and trigger 3, the event must share the player's
    // cell; a touch-by-event page (trigger 4) may also stand one half tile to either side.
    if (ey < y - b2 - pt || ey > y + b2 + (e.tallCollision ? 1 : 0)) return 0;
    const int widen = e.trigger == 4 ? 1 : 0;
    if (ex < x - b1 - widen || ex > x + b1 + widen) return 0;
    StartEvent(e);
    return 1;
  });
}

bool Game_Player::CheckTriggersAhead(const TriggerSet& set) {
  if (EventRunning()) return false;
  const int d = direction;
  const Offset o = OffsetOf(d);
  // The target is one step in the facing direction. Upward directions reach 2 half tiles when the
  // player is tall.
  int ax = x + o.dx * stepLength;
  int ay = y + (o.dy > 0 ? stepLength : o.dy < 0 ? (tallCollision ? -2 : -stepLength) : 0);
  // A pending half step moves a leftward or upward target one half tile back, and it widens the
  // window through q and r.
  if ((d == 1 || d == 4 || d == 7) && pendingStepX >= 1) ax += 1;
  if (d >= 7 && pendingStepY >= 1) ay += 1;
  const int pt = (d >= 4 && d <= 6 && tallCollision) ? 1 : 0;
  const int q = ((d == 4 || d == 6) && pendingStepY >= 1) ? 1 : 0;
  const int r = ((d == 2 || d == 8) && pendingStepX >= 1) ? 1 : 0;
  const bool first = ForEachEventCase([&](Game_Event& e, int ex, int ey) {
    if (!Considered(set, e.trigger)) return 0;
    int b1, b2;
    Reach(e, b1, b2);
    if (ey < ay - b2 - pt || ey > ay + b2 + q + (e.tallCollision ? 1 : 0)) return 0;
    if (ex < ax - b1 - 1 || ex > ax + b1 + r + 1) return 0;
    // Standable events are passed over, and the first match ends the search.
    if (e.IsStandable()) return 0;
    StartEvent(e);
    return 2;
  });
  // Only when nothing matched and the target is special around does the test look 2 half tiles
  // further on. For example, facing 6 from (10, 10), the target (11, 10) becomes (13, 10). That
  // further look skips the standable check and starts every match.
  if (first || !GameMap.IsSpecialAround(ax, ay)) return first;
  const int ax2 = ax + o.dx * 2, ay2 = ay + o.dy * 2;
  return ForEachEventCase([&](Game_Event& e, int ex, int ey) {
    if (!Considered(set, e.trigger)) return 0;
    int b1, b2;
    Reach(e, b1, b2);
    if (ey < ay2 - b2 || ey > ay2 + b2 + (e.tallCollision ? 1 : 0)) return 0;
    if (ex < ax2 - b1 - 1 || ex > ax2 + b1 + 1) return 0;
    StartEvent(e);
    return 1;
  });
}

bool Game_Player::CheckTriggersAt(int cx, int cy, int d) {
  if (EventRunning()) return false;
  const int pt = tallCollision ? 1 : 0;
  const int q = ((d == 4 || d == 6) && pendingStepY >= 1) ? 1 : 0;
  const int r = ((d == 2 || d == 8) && pendingStepX >= 1) ? 1 : 0;
  return ForEachEventCase([&](Game_Event& e, int ex, int ey) {
    // Only touch triggers 3 and 4 count here, so the tested columns are widened one half tile
    // beyond the reach on each side.
    if (e.trigger != 3 && e.trigger != 4) return 0;
    int b1, b2;
    Reach(e, b1, b2);
    if (ey < cy - b2 - pt || ey > cy + b2 + q + (e.tallCollision ? 1 : 0)) return 0;
    if (ex < cx - b1 - 1 || ex > cx + b1 + r + 1) return 0;
    if (e.IsStandable()) return 0;
    StartEvent(e);
    return 1;
  });
}

void Game_Player::RecordStep(int d) {
  // Steps go in newest first. In lockstep only the latest direction is kept.
  if (!partyLockstep) stepHistory.insert(stepHistory.begin(), d);
  else lockstepDirection = d;
  stepRecorded = true;
}

void Game_Player::RecordPixelMove(int dx, int dy) {
  // Frames with no move add nothing to the pixel histories.
  pixelMovedThisFrame = false;
  if (dx != 0 || dy != 0) {
    pixelHistoryX.insert(pixelHistoryX.begin(), dx);
    pixelHistoryY.insert(pixelHistoryY.begin(), dy);
    pixelMovedThisFrame = true;
  }
}

void Game_Player::GatherParty() {
  for (Game_Character& m : party) {
    m.x = x, m.y = y, m.realX = realX, m.realY = realY;
    m.pendingStepX = pendingStepX, m.pendingStepY = pendingStepY;
  }
  // One hundred zero steps make the followers hold still until real steps pass their spacing,
  // because Step ignores 0.
  stepHistory.assign(100, 0);
  pixelHistoryX.clear();
  pixelHistoryY.clear();
}

void Game_Player::UpdateParty() {
  const int spacing = std::max<int>(1, PartySpacing);
  const int w = GameMap.GetWidth(), h = GameMap.GetHeight();
  for (size_t i = 0; i < party.size(); ++i) {
    Game_Character& m = party[i];
    const size_t k = i + 1;
    if (PartyFollowing) m.moveSpeed = moveSpeed;
    SetInfoByte(m, StoredMemberInfo(i));
    if (PartyFollowing && stepRecorded) {
      // RecordStep has already put this frame's step at index 0, so member i repeats the step made
      // (i + 1) * spacing steps ago. For example, spacing 2 gives member 0 index 2.
      const size_t at = k * static_cast<size_t>(spacing);
      const int d = partyLockstep ? lockstepDirection : at < stepHistory.size() ? stepHistory[at] : 0;
      Step(m, d, true);
    }
    if (PartyFollowing && pixelMovedThisFrame) {
      int dx = 0, dy = 0;
      if (partyLockstep) {
        // In lockstep the newest pixel move is copied only once the history holds more than one
        // entry.
        if (pixelHistoryX.size() > 1) dx = pixelHistoryX[0], dy = pixelHistoryY[0];
      } else {
        // Otherwise member i looks (i + 1) * 3 * spacing moves back. For example, spacing 1 gives
        // member 1 index 6.
        const size_t at = k * static_cast<size_t>(std::max(1, 3 * spacing));
        if (at < pixelHistoryX.size()) dx = pixelHistoryX[at], dy = pixelHistoryY[at];
      }
      m.MoveByPixels(dx, dy);
      m.TurnTowardAngle(dx, dy);
    }
    m.Update();
    const int64_t cell = int64_t{ChipSize} * 2;
    if (w > 0 && !m.UpdateMovingFlag() && (m.x < 0 || m.x >= 2 * w)) {
      // A member that has stopped outside the map is wrapped into 0 to 2w - 1, and realX moves by
      // the same number of cells. For example, w 20 turns x -1 into 39.
      const int nx = static_cast<int>(((int64_t{m.x} % (2 * w)) + 2 * w) % (2 * w));
      m.realX += static_cast<int32_t>((nx - m.x) * cell);
      m.x = nx;
    }
    if (h > 0 && !m.UpdateMovingFlag() && (m.y < 0 || m.y >= 2 * h)) {
      const int ny = static_cast<int>(((int64_t{m.y} % (2 * h)) + 2 * h) % (2 * h));
      m.realY += static_cast<int32_t>((ny - m.y) * cell);
      m.y = ny;
    }
    m.pixelMoving = m.pixelCrossedCell = m.pixelMoveX = m.pixelMoveY = m.pixelMovedX = m.pixelMovedY = 0;
  }
  // One oldest step is dropped for each step recorded, so the history keeps its length.
  if (stepRecorded && !partyLockstep && !stepHistory.empty()) stepHistory.pop_back();
  if (pixelMovedThisFrame && !partyLockstep) {
    // The pixel history is capped at 18 * spacing entries, so a lookback at or past the cap finds
    // no move.
    while (pixelHistoryX.size() > static_cast<size_t>(18 * spacing)) {
      pixelHistoryX.pop_back();
      pixelHistoryY.pop_back();
    }
  }
  stepRecorded = false;
  pixelMovedThisFrame = false;
}

void Game_Player::UpdateInput(int takeInput, int update) {
  const bool wasMovingAtStart = UpdateMovingFlag();
  const int startX = x, startY = y, startRealX = realX, startRealY = realY;
  const bool ready = InputReady();
  if (takeInput == 1 && ready) {
    const int ways = CharacterSettingByte(kSettingMoveDirections);
    // A direction setting other than 8 or 4 takes no direction input.
    const int d = ways == 8 ? InputState.Dir8 : ways == 4 ? InputState.Dir4 : 0;
    const Offset o = OffsetOf(d);
    const bool hOk = o.dx == 0 || (o.dx < 0 ? InputState.PlayerLeftEnabled : InputState.PlayerRightEnabled);
    const bool vOk = o.dy == 0 || (o.dy < 0 ? InputState.PlayerUpEnabled : InputState.PlayerDownEnabled);
    int e = 0;
    if (o.dx != 0 && o.dy != 0) {
      // When one axis of a diagonal is disabled, the move falls back to the allowed straight
      // direction. When both are disabled, nothing moves.
      e = hOk && vOk ? d : hOk ? DirectionOf(o.dx, 0) : vOk ? DirectionOf(0, o.dy) : 0;
    } else if (o.dx != 0 || o.dy != 0) {
      e = hOk && vOk ? d : 0;
    }
    if (e != 0) {
      const Offset s = OffsetOf(e);
      // Before game data 326, the cell ahead is touch-tested before every step. From 326 on it is
      // tested only when the step is blocked.
      if (GameDataVersion < 326 || !IsPassableStep(x, y, e))
        CheckTriggersAt(x + s.dx * stepLength, y + s.dy * stepLength, 0);
      Step(*this, e, !directionFix);
    }
  }
  if (update == 1) {
    if (StoredPlayerInfo() != -1) SetInfoByte(*this, StoredPlayerInfo());
    // steppedThisFrame records that the cell changed this frame, and the touch test below uses it.
    if (x != startX || y != startY) steppedThisFrame = true;
    Game_Character::Update();
    RecordPixelMove(pixelMovedX, pixelMovedY);
    UpdateParty();

    const int w = GameMap.GetWidth(), h = GameMap.GetHeight();
    // The view follows the fine movement.
    if (!(ScrollLock() & 1)) {
      // s is the player's fine distance from the view origin. On a looping axis, whole map widths
      // are added, at most four times, while the player lies left of the view.
      int64_t s = int64_t{realX} - GameMap.displayX;
      if (GameMap.loopHorizontal && w > 0) {
        int64_t added = 0;
        for (int guard = 0; guard < 4 && realX / 4 - GameMap.displayX / 4 + added < 0; ++guard) {
          added += int64_t{w} * ChipSize;
          s += int64_t{4} * w * ChipSize;
        }
      }
      const int64_t l = int64_t{ViewWidth} + 2 * CameraOffsetX() - ChipSize;
      // The view scrolls by exactly the player's movement, once the player is past twice the line
      // l in the direction of travel.
      if (realX < startRealX && s < 2 * l) GameMap.ScrollLeft(startRealX - realX);
      else if (realX > startRealX && s > 2 * l) GameMap.ScrollRight(realX - startRealX);
    }
    if (!(ScrollLock() & 2)) {
      int64_t s = int64_t{realY} - GameMap.displayY;
      if (GameMap.loopVertical && h > 0) {
        int64_t added = 0;
        for (int guard = 0; guard < 4 && realY / 4 - GameMap.displayY / 4 + added < 0; ++guard) {
          added += int64_t{h} * ChipSize;
          s += int64_t{4} * h * ChipSize;
        }
      }
      const int64_t l = int64_t{ViewHeight} + 2 * CameraOffsetY() - ChipSize;
      if (realY > startRealY && s > 2 * l) GameMap.ScrollDown(realY - startRealY);
      else if (realY < startRealY && s < 2 * l) GameMap.ScrollUp(startRealY - realY);
    }
    // Loop wrap without a view jump.
    const int64_t cell = int64_t{ChipSize} * 2;
    // A wrap happens only once the player has arrived on its cell.
    if (GameMap.loopHorizontal && w > 0 && (x < 0 || x >= 2 * w) && realX == x * cell) {
      if (ScrollLock() & 1) {
        // With horizontal scrolling locked, x is brought into 0 to 2w - 1 and realX is snapped to
        // it. Otherwise x, realX and displayX shift together by one map width, so the view does
        // not jump. For example, w 20 takes x 40 to 0.
        x = static_cast<int>(((int64_t{x} + 4 * w) % (2 * w) + 2 * w) % (2 * w));
        realX = static_cast<int32_t>(x * cell);
      } else {
        while (x >= 2 * w) x -= 2 * w, GameMap.displayX -= w * ChipSize * 4, realX -= w * ChipSize * 4;
        while (x < 0) x += 2 * w, GameMap.displayX += w * ChipSize * 4, realX += w * ChipSize * 4;
      }
    }
    if (GameMap.loopVertical && h > 0 && (y < 0 || y >= 2 * h) && realY == y * cell) {
      if (ScrollLock() & 2) {
        y = static_cast<int>(((int64_t{y} + 4 * h) % (2 * h) + 2 * h) % (2 * h));
        realY = static_cast<int32_t>(y * cell);
      } else {
        while (y >= 2 * h) y -= 2 * h, GameMap.displayY -= h * ChipSize * 4, realY -= h * ChipSize * 4;
        while (y < 0) y += 2 * h, GameMap.displayY += h * ChipSize * 4, realY += h * ChipSize * 4;
      }
    }
    // An own route (move type 1) waits for more than 20 * frequency² still frames, as events do. A
    // forced route runs on every frame.
    if (moveType == 1 && (!EventRunning() || MoveDuringEvents()) &&
        int64_t{stopCount} > int64_t{20} * moveFrequency * moveFrequency)
      Game_Character::RunForcedMoveRoute();
    if (forcedRoute) Game_Character::RunForcedMoveRoute();
    if (pixelMoveX != 0 || pixelMoveY != 0) {
      // The touch test takes the cell that the pixel move enters and the direction that the move's
      // signs give.
      const int cx = pixelMoveX > 0 ? x + 1 : pixelMoveX < 0 ? x - 1 + (pendingStepX > 0 ? 1 : 0) : x;
      const int cy = pixelMoveY > 0 ? y + 1 : pixelMoveY < 0 ? y - 1 + (pendingStepY > 0 ? 1 : 0) : y;
      CheckTriggersAt(cx, cy, DirectionOf(pixelMoveX, pixelMoveY));
      TurnTowardAngle(pixelMoveX, pixelMoveY);
    }
    const bool moving = UpdateMovingFlag();
    const int64_t unit = int64_t{stepLength} * ChipSize * 2;
    // From game data 340 on, a move counts as on grid when both fine positions, less four times
    // the pending half steps, lie on a step boundary.
    const bool onGrid = GameDataVersion >= 340 && moving && unit > 0 &&
                        (int64_t{realX} - 4 * pendingStepX) % unit == 0 &&
                        (int64_t{realY} - 4 * pendingStepY) % unit == 0;
    if (!moving || onGrid || pixelCrossedCell) {
      // When the player has not moved this frame, only trigger 4 is tested, so standing still
      // never restarts a player-touch event (trigger 3).
      if (!wasMovingAtStart && !steppedThisFrame && !pixelCrossedCell) CheckTriggersHere(Triggers({4}));
      else CheckTriggersHere(Triggers({3, 4}));
      steppedThisFrame = false;
    }
    pixelMoving = pixelCrossedCell = pixelMoveX = pixelMoveY = pixelMovedX = pixelMovedY = 0;
  }
  // InputReady is asked again because the update above may have started an event.
  if (takeInput == 1 && InputReady() && InputState.PlayerDecideEnabled && InputState.DecidePressed) {
    CheckTriggersHere(Triggers({0}));
    CheckTriggersAhead(Triggers({0}));
  }
}

void CenterViewOn(int cx, int cy) {
  const int w = GameMap.GetWidth(), h = GameMap.GetHeight();
  // The position is turned into a view origin around it, with the camera offsets added to the view
  // size.
  int64_t dx = (int64_t{cx} * 2 + 2) * ChipSize - 2 * (int64_t{ViewWidth} + 2 * CameraOffsetX());
  int64_t dy = (int64_t{cy} * 2 + 2) * ChipSize - 2 * (int64_t{ViewHeight} + 2 * CameraOffsetY());
  // On an axis that does not loop, the origin is kept inside the map, or at 0 when the map is
  // smaller than the view. The last clamp fits the result into 32 bits.
  if (!GameMap.loopHorizontal) dx = std::clamp<int64_t>(dx, 0, std::max<int64_t>(0, (int64_t{w} * ChipSize - ViewWidth) * 4));
  if (!GameMap.loopVertical) dy = std::clamp<int64_t>(dy, 0, std::max<int64_t>(0, (int64_t{h} * ChipSize - ViewHeight) * 4));
  GameMap.displayX = static_cast<int32_t>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX));
  GameMap.displayY = static_cast<int32_t>(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX));
}

// Move routes: a list of move commands a character carries out one after another. An
// event page gives its event a route of its own, whose steps (toward a target and along a
// path too) are the event's own; the move-route command forces one on any character, and
// the interrupted route goes on once the forced one ends.
#include <algorithm>
#include <climits>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/random.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "map/character_seams.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "messages/message_table.h"
#include "sound_input/sound_manager.h"

namespace {

// Bit flags, read from options[5] of a route.
enum RouteOption : uint8_t { kRepeatRoute = 1, kSkipBlocked = 2 };

// When system variable 14 is non-zero, a forced route runs while the character is still moving or
// jumping.
constexpr int kImmediateRouteValue = 14;
constexpr int kGraphicNameType = 8;
// routeIndex is 16 bits: a longer list ends there.
constexpr size_t kRouteLengthLimit = 32767;

bool OnPlayerSide(const Game_Character& c) { return c.isPlayerSide || c.noCollision; }

int32_t RewriteSelfVariable(const Game_Character& c, int32_t v) {
  // A this-map self id becomes the character's own map self variable with digit v % 10. For a
  // player-side or no-collision character it becomes 0.
  if (IsThisMapSelfId(v))
    return OnPlayerSide(c) ? 0 : static_cast<int32_t>(std::clamp<int64_t>(
                                     MapSelfVariableId<int64_t>(c.id, v % 10), INT_MIN, INT_MAX));
  return v;
}

int32_t RewriteInfo(const Game_Character& c, int32_t v) {
  // Example: character 5 and an id ending in 3 give kEventInfoFirst + 53.
  if (IsThisEventInfoId(v))
    return static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{variable_id::kEventInfoFirst} + 10 * int64_t{c.id} + v % 10, INT_MIN, INT_MAX));
  return v;
}

// Numbers from 1000000 up are variable ids read through GetVariable; smaller numbers are literal.
int32_t ValueOf(int32_t v) { return v >= 1000000 ? GetVariable(v) : v; }

void ReportRouteMisuse(const wchar_t* message) {
  ReportError(true, GetMessageText(message), FormatProcessingLocation(false), "");
}

int16_t ToInt16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

void FaceDiagonal(Game_Character& c, int d) {
  if (c.directionFix) return;
  int f = d;
  if (!c.eightWayFacing) {
    // Without eight-way facing, a character facing opposite the diagonal's horizontal part turns
    // to that part; any other facing gives the vertical part. For d 1: facing 6 gives 4, while
    // facing 2, 4 or 8 gives 2.
    const int h = (d == 1 || d == 7) ? 4 : 6, v = d <= 3 ? 2 : 8;
    f = c.direction == 10 - h ? h : v;
  }
  c.direction = static_cast<int16_t>(f);
  c.stopCount = 0;
}

void Step(Game_Character& c, int code, bool eventRoute) {
  // On an event's own route, RunEventOwnStep gets the step first; the plain move runs only if it
  // declines.
  if (eventRoute && RunEventOwnStep(c, code)) return;
  switch (code) {
    case 0: c.MoveDown(true); break;
    case 1: c.MoveLeft(true); break;
    case 2: c.MoveRight(true); break;
    case 3: c.MoveUp(true); break;
    case 4: c.MoveDownLeft(true); break;
    case 5: c.MoveDownRight(true); break;
    case 6: c.MoveUpLeft(true); break;
    case 7: c.MoveUpRight(true); break;
    case 16: c.MoveRandom(); break;
    case 17: c.MoveTowardPlayer(); break;
    case 19: c.MoveForward(); break;
    default: break;
  }
}

// After a move the frame ends. After a face the index advances and the frame ends. After a setting
// the index advances and the next command runs at once.
enum class Kind { move, face, setting };

// Carries out one command; `skipNow` asks the runner to move past it whatever happened.
Kind RunCommand(Game_Character& c, const MoveCommand& command, bool eventRoute, bool playerRule,
                bool& skipNow) {
  // Missing arguments read 0. The self-variable rewrite comes before the common-self check. A
  // common self id is reported only on an event's own route, but it reads 0 on every route.
  auto arg = [&](size_t i) -> int32_t {
    if (i >= command.intArgs.size()) return 0;
    const int32_t self = RewriteSelfVariable(c, command.intArgs[i]);
    if (eventRoute && IsThisCommonSelfId(self))
      ReportRouteMisuse(L"[動作指定]ではコモンセルフ変数を利用できません。");
    const int32_t v = IsThisCommonSelfId(self) ? 0 : self;
    return RewriteInfo(c, v);
  };
  auto value = [&](size_t i) { return ValueOf(arg(i)); };
  const int code = command.code;
  switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: {
      if (playerRule) {
        // Codes 0–7 map to the pad directions down, left, right, up, down-left, down-right,
        // up-left and up-right.
        static constexpr int kDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};
        const int d = kDirections[code];
        // On a forced player-side route, a blocked step first checks triggers on the tile it aims
        // at and then still tries the step: d 7 with step length 2 checks (x − 2, y − 2).
        if (!c.IsPassableStep(c.x, c.y, d)) {
          const int s = c.stepLength;
          const int dx = (d % 3 == 0) ? s : (d % 3 == 1) ? -s : 0;
          const int dy = d <= 3 ? s : d >= 7 ? -s : 0;
          GamePlayer.CheckTriggersAt(c.x + dx, c.y + dy, 0);
        }
      }
      Step(c, code, eventRoute);
      return Kind::move;
    }
    case 8: case 9: case 10: case 11: {
      static constexpr int kFacings[4] = {2, 4, 6, 8};
      if (!c.directionFix) {
        c.direction = static_cast<int16_t>(kFacings[code - 8]);
        c.stopCount = 0;
      }
      return Kind::face;
    }
    case 12: FaceDiagonal(c, 1); return Kind::face;
    case 13: FaceDiagonal(c, 3); return Kind::face;
    case 14: FaceDiagonal(c, 7); return Kind::face;
    case 15: FaceDiagonal(c, 9); return Kind::face;
    case 16: case 17: case 19: Step(c, code, eventRoute); return Kind::move;
    case 18: c.MoveAwayFromPlayer(); return Kind::move;
    case 20: c.MoveBackward(); return Kind::move;
    case 21: c.Jump(value(0), value(1)); return Kind::move;
    case 22: c.TurnLeft(); return Kind::face;
    case 23: c.TurnRight(); return Kind::face;
    case 24:
      // Left or right by the low bit of Random(0).
      if ((Random(0) & 1) == 0) c.TurnLeft();
      else c.TurnRight();
      return Kind::face;
    case 25: c.TurnRandom(); return Kind::face;
    case 26: c.TurnTowardPlayer(); return Kind::face;
    case 27: c.TurnAwayFromPlayer(); return Kind::face;
    case 28:
      // Argument 0 is the variable id itself, not read through a variable, and a map refresh is
      // requested after the write.
      SetVariable(arg(0), value(1));
      GameMap.refreshRequested = true;
      return Kind::setting;
    // Speeds index seven-entry tables.
    case 29: c.moveSpeed = static_cast<int16_t>(std::clamp(arg(0), 0, 6)); return Kind::setting;
    case 30: c.moveFrequency = ToInt16(arg(0)); return Kind::setting;
    case 31: c.animSpeed = static_cast<int16_t>(std::clamp(arg(0), 0, 6)); return Kind::setting;
    case 32: c.stepAnimation = true; return Kind::setting;
    case 33: c.stepAnimation = false; return Kind::setting;
    case 34: c.walkAnimation = true; return Kind::setting;
    case 35: c.walkAnimation = false; return Kind::setting;
    case 36: c.directionFix = true; return Kind::setting;
    case 37: c.directionFix = false; return Kind::setting;
    case 38: c.through = true; return Kind::setting;
    case 39: c.through = false; return Kind::setting;
    case 40: c.aboveOthers = true; return Kind::setting;
    case 41: c.aboveOthers = false; return Kind::setting;
    case 44: c.SetGraphic(SystemDatabase.ReadString(kGraphicNameType, value(0), 0)); return Kind::setting;
    case 45: c.opacity = static_cast<int16_t>(std::clamp(value(0), 0, 255)); return Kind::setting;
    case 46: LiveSoundManager.Play(2, value(0), 1, 0, -1, 0); return Kind::setting;
    case 47: c.waitCount = value(0); return Kind::setting;
    case 48: c.stepLength = 1; return Kind::setting;
    case 49: c.stepLength = 2; return Kind::setting;
    // Codes 50–52 give patterns 0–2, and 56–57 give 3–4. From data version 306 on, the current
    // pattern changes too.
    case 50: case 51: case 52: case 56: case 57: {
      const int16_t p = static_cast<int16_t>(code <= 52 ? code - 50 : code - 53);
      c.stopPattern = p;
      if (GameDataVersion >= 306) c.pattern = p;
      return Kind::setting;
    }
    case 55: {
      // Summed in 64 bits and saturated, so large operands cannot wrap.
      const int64_t sum = int64_t{value(0)} + value(1);
      SetVariable(arg(0), static_cast<int32_t>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX)));
      GameMap.refreshRequested = true;
      return Kind::setting;
    }
    case 58: c.altitude = value(0); return Kind::setting;
    case 62: {
      // Positions are doubled against tile numbers (as the goal test below shows), so the offset
      // is twice the target less the position: x 6 and target 5 give dx 4.
      const int64_t dx = 2 * int64_t{value(0)} - c.x, dy = 2 * int64_t{value(1)} - c.y;
      c.JumpBy(static_cast<int>(std::clamp<int64_t>(dx, INT_MIN, INT_MAX)),
               static_cast<int>(std::clamp<int64_t>(dy, INT_MIN, INT_MAX)));
      return Kind::move;
    }
    case 53:
      // If the target step fails, the runner moves past the command.
      if (!StepTowardRouteTarget(c, eventRoute, true, value(0), 0)) skipNow = true;
      return Kind::move;
    case 54:
      if (!StepTowardRouteTarget(c, eventRoute, false, value(0), value(1))) skipNow = true;
      return Kind::move;
    case 59: case 60: case 61: case 159: case 160: case 161: {
      const int gx = value(0), gy = value(1);
      // The goal is packed into a MoveCommand for RunPathCode; while that call returns true, the
      // command stays current.
      const MoveCommand goal{static_cast<uint8_t>(code), {gx, gy}, {}};
      if (RunPathCode(c, code, &goal, eventRoute)) return Kind::move;
      // No path planned: standing on the goal ends the command; otherwise one step toward the
      // goal does, whether or not it moved.
      if (int64_t{c.x} != 2 * int64_t{gx} || int64_t{c.y} != 2 * int64_t{gy})
        StepTowardRouteTarget(c, eventRoute, false, gx, gy);
      skipNow = true;
      return Kind::move;
    }
    default: return Kind::setting;
  }
}

void RunRoute(Game_Character& c, bool forced) {
  const bool immediate = forced && LiveVariables.GetSystemVariable(kImmediateRouteValue) != 0;
  // Otherwise the route waits for the running move or jump to end.
  if (!immediate && (c.jumpCount > 0 || c.UpdateMovingFlag())) return;
  const bool playerRule = forced && c.isPlayerSide && GameDataVersion >= 340;
  // Every pass either ends the call or moves past one setting command.
  for (size_t guard = 0; guard <= kRouteLengthLimit + 1; ++guard) {
    const size_t count = std::min(c.moveRoute.commands.size(), kRouteLengthLimit);
    // A negative index, an index past the list, or a pending wait ends the pass.
    if (c.routeIndex < 0 || static_cast<size_t>(c.routeIndex) > count || c.waitCount > 0) return;
    const bool skip = (c.moveRoute.options[5] & kSkipBlocked) != 0;
    if (c.HasTarget()) {
      // A target left by a path command is followed first, one RunPathCode call per frame. Once
      // that call yields nothing, the target is dropped and the next command runs in the same
      // call.
      if (RunPathCode(c, -1, nullptr, !forced)) return;
      c.ClearTarget();
      ++c.routeIndex;
      continue;
    }
    if (static_cast<size_t>(c.routeIndex) == count) {
      // At the end, a repeating route starts over. A finished forced route gives back the
      // interrupted route and index and empties the saved copy, so the next forced route saves
      // again. Any other route stays at its end.
      if ((c.moveRoute.options[5] & kRepeatRoute) != 0) {
        c.routeIndex = 0;
      } else if (c.forcedRoute) {
        c.forcedRoute = false;
        c.moveRoute = c.savedMoveRoute;
        c.routeIndex = c.savedRouteIndex;
        c.savedMoveRoute.commands.clear();
      }
      c.stopCount = 0;
      return;
    }
    if (count == 0) {
      c.forcedRoute = false;
      return;
    }
    const MoveCommand command = c.moveRoute.commands[static_cast<size_t>(c.routeIndex)];
    bool skipNow = false;
    const Kind kind = RunCommand(c, command, !forced, playerRule, skipNow);
    if (kind == Kind::move) {
      // A move command is left behind when it asked to be skipped, when the route skips blocked
      // moves, or when the character now moves or jumps. Otherwise it is tried again next frame.
      if (skipNow || skip || c.jumpCount > 0 || c.UpdateMovingFlag()) ++c.routeIndex;
      return;
    }
    ++c.routeIndex;
    if (kind == Kind::face) return;
  }
}

}  // namespace

void Game_Character::ForceMoveRoute(MoveRoute route) {
  // Only the first interrupted route is saved, so a forced route started over another forced one
  // still returns to the original route.
  if (savedMoveRoute.commands.empty()) {
    savedMoveRoute = moveRoute;
    savedRouteIndex = routeIndex;
  }
  moveRoute = std::move(route);
  forcedRoute = true;
  routeIndex = 0;
  directionBeforeEvent = 0;
  waitCount = 0;
  ClearTarget();
  // After validation the route runs at once, so its first command can act in this frame.
  ValidateMoveRoute();
  ::RunForcedMoveRoute(*this);
}

void Game_Character::ValidateMoveRoute() const {
  // The speed warning is given at most once per run of the program.
  static bool speedReported = false;
  for (const MoveCommand& command : moveRoute.commands) {
    for (const int32_t v : command.intArgs) {
      if (IsThisMapSelfId(v) && OnPlayerSide(*this))
        ReportRouteMisuse(L"[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。");
      if (IsThisCommonSelfId(RewriteInfo(*this, v)))
        ReportRouteMisuse(L"[動作指定]ではコモンセルフ変数を利用できません。");
    }
    if (command.code == 29 && id <= -3 && id >= -7 && PartyFollowing && TestPlayFlag != 0 &&
        !speedReported) {
      speedReported = true;
      ReportRouteMisuse(
          L"[動作指定]ﾃｽﾄ専用ｴﾗｰ(初回のみ): 隊列ON時に仲間に対して「移動速度の設定」はできません(主人公の速度が使われます)。");
    }
  }
}

// Forced routes are never the event's own, so RunEventOwnStep is not consulted for them.
void RunForcedMoveRoute(Game_Character& character) { RunRoute(character, true); }

void RunEventMoveRoute(Game_Character& character) { RunRoute(character, false); }

void Game_Character::RunForcedMoveRoute() { RunRoute(*this, true); }
void Game_Character::RunEventMoveRoute() { RunRoute(*this, false); }

#include "map/character_seams.h"

#include "map/game_event.h"
#include "map/game_map.h"

namespace {

// The move route option (byte 5) that moves past a blocked step.
constexpr uint8_t kRouteSkipBlocked = 2;

// The map event that the character is, when it is one.
Game_Event* OwnEvent(Game_Character& character) {
  if (character.id < 0) return nullptr;
  Game_Event* event = GameMap.FindEvent(character.id);
  return event != nullptr && static_cast<Game_Character*>(event) == &character ? event : nullptr;
}

}  // namespace

// Route step codes of a map event's own route take the event's steps, which may start
// its contact with the player.
bool RunEventOwnStep(Game_Character& character, int code) {
  Game_Event* event = OwnEvent(character);
  if (event == nullptr) return false;
  static constexpr int kDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  if (code >= 0 && code <= 7) {
    event->TryMoveDirection(kDirections[code], true);
    return true;
  }
  switch (code) {
    case 16: event->TryMoveRandom(); return true;
    case 17: event->TryMoveTowardPlayer(); return true;
    case 19: event->TryMoveForward(); return true;
    default: return false;
  }
}

// A negative target (the player or a party member) keeps the character's step, which
// reaches them, as routes always did: the event's step names map events only (see
// docs/departures.md).
bool StepTowardRouteTarget(Game_Character& character, bool eventRoute, bool byCharacter, int a, int b) {
  if (eventRoute && !(byCharacter && a < 0)) {
    if (Game_Event* event = OwnEvent(character)) return event->TryMoveTowardTarget(byCharacter, a, b);
  }
  return character.MoveTowardTarget(byCharacter, a, b);
}

// A path code sets its target and steps toward the first cell of the planned path; 159 to
// 161 keep to that one step, 59 to 61 stay the current command (the route index goes back
// by one when the end-of-move rule will advance it) while the target following walks the
// rest. The following (code -1) steps toward the next cell; with the skip option a step
// that did not move drops the target and moves past the command.
bool RunPathCode(Game_Character& character, int code, const MoveCommand* command, bool eventRoute) {
  const bool skip = (character.moveRoute.options[5] & kRouteSkipBlocked) != 0;
  int nx = 0, ny = 0;
  if (code == -1) {
    if (!character.UpdateTargetMove(0, -1, -1, -1, nx, ny)) return false;
    const int32_t oldX = character.x, oldY = character.y;
    StepTowardRouteTarget(character, eventRoute, false, nx, ny);
    character.stopCount = 0;
    if (skip && character.x == oldX && character.y == oldY) {
      ++character.routeIndex;
      character.ClearTarget();
    }
    return true;
  }
  if (command == nullptr || command->intArgs.size() < 2) return false;
  const int mode = code % 100 == 59 ? 0 : code % 100 == 60 ? 1 : 17;
  if (!character.UpdateTargetMove(1, command->intArgs[0], command->intArgs[1], mode, nx, ny))
    return false;
  StepTowardRouteTarget(character, eventRoute, false, nx, ny);
  if (code >= 159) {
    character.ClearTarget();
  } else if (skip || character.jumpCount > 0 || character.UpdateMovingFlag()) {
    // A blocked step without the skip option leaves the index on the command already; going
    // back then would leave it before the first command for good.
    --character.routeIndex;
  }
  return true;
}

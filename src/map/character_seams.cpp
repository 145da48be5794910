#include "map/character_seams.h"

#include "map/game_event.h"
#include "map/game_map.h"

// Route step codes of a map event's own route take the event's steps, which may start
// its contact with the player.
bool RunEventOwnStep(Game_Character& character, int code) {
  if (character.id < 0) return false;
  Game_Event* event = GameMap.FindEvent(character.id);
  if (event == nullptr || static_cast<Game_Character*>(event) != &character) return false;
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

bool RunPathCode(Game_Character&, int, const MoveCommand*) { return false; }

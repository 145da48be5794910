// The root interpreter: the one that runs the map events started by the player, by touch,
// automatically and by the reserved common events (docs/interpreter.md). Not saved: a
// fresh play state, a load and the reload after one reset it.
#include "interpreter/event_interpreter.h"

#include "foundation/game_state_reset.h"

Game_EventInterpreter& RootInterpreter() {
  // Made on first use, after the interpreter registry it draws its id from.
  static Game_EventInterpreter root;
  return root;
}

namespace {
const GameStateRegistrar kRootInterpreterReset{"root interpreter", [] {
  RootInterpreter() = Game_EventInterpreter{};
}};
}  // namespace

// One reset of every global the game keeps, for start-up, the return to the title and
// every test.
//
// Each subsystem registers the reset of the globals it owns, with a static registrar in
// the same file that defines those globals: wherever a program links a global, it links
// its reset too, and a program that does not link it has nothing to reset. The registry
// itself is built on first use, so registrars in any file may run in any order.
//
// A reset puts its globals back to the state they have when the program starts (before
// start-up loads anything) and reads no other subsystem's globals: the order the resets
// run in (registration order) is then of no consequence.
#pragma once

namespace game_state {
// What a reset covers. The game data (databases, basic settings, common events, tile
// sets) and what start-up sets for the whole run (game folder, data folder, archives,
// debug window) survive the return to the title; the play state (variables, map, screen,
// sound, input, interpreter, counters) does not.
enum class Scope { kPlay, kGameData };
}  // namespace game_state

using GameStateResetFn = void (*)();

// Adds a reset under a name. A name given again replaces the earlier reset in its place.
void AddGameStateReset(const char* name, GameStateResetFn fn,
                       game_state::Scope scope = game_state::Scope::kPlay);

// Runs the registered resets in registration order: all of them, or (playOnly) only
// those of the play state.
void ResetGameState(bool playOnly = false);

// Registers a reset from a file's static initialisation: `static GameStateRegistrar r{...};`.
struct GameStateRegistrar {
  GameStateRegistrar(const char* name, GameStateResetFn fn,
                     game_state::Scope scope = game_state::Scope::kPlay) {
    AddGameStateReset(name, fn, scope);
  }
};

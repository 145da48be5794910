#include "foundation/game_state_reset.h"

#include <string>
#include <vector>

namespace {

struct ResetEntry {
  std::string name;
  GameStateResetFn fn;
  game_state::Scope scope;
};

// Built on first use, so that registrars of other files may run before this file's
// own static initialisation.
std::vector<ResetEntry>& Registry() {
  static std::vector<ResetEntry> entries;
  return entries;
}

}  // namespace

void AddGameStateReset(const char* name, GameStateResetFn fn, game_state::Scope scope) {
  for (ResetEntry& e : Registry()) {
    if (e.name == name) {
      e.fn = fn;
      e.scope = scope;
      return;
    }
  }
  Registry().push_back({name, fn, scope});
}

void ResetGameState(bool playOnly) {
  // Over a copy: a reset that registers another must not invalidate the walk.
  const std::vector<ResetEntry> entries = Registry();
  for (const ResetEntry& e : entries) {
    if (playOnly && e.scope != game_state::Scope::kPlay) continue;
    if (e.fn) e.fn();
  }
}

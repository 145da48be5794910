#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"

std::unordered_map<std::string, int> CommonEventNameIndex;
std::unordered_map<std::string, int> CommonFileIndex;

namespace {
// In list order from `first`, so that the later of two equal names holds it; an unnamed
// event is reached by its number only, also after an import (see docs/departures.md).
void IndexNames(size_t first) {
  for (size_t i = first; i < GameCommonEvents.Size(); ++i) {
    const std::string& name = GameCommonEvents.events[i].name;
    if (!name.empty()) CommonEventNameIndex[name] = static_cast<int>(i);
  }
}
}  // namespace

void RebuildCommonEventIndexes() {
  CommonEventNameIndex.clear();
  CommonFileIndex.clear();
  IndexNames(0);
}

void IndexImportedCommonEvents(const std::string& fileName, size_t first) {
  CommonFileIndex[fileName] = static_cast<int>(first);
  IndexNames(first);
}

namespace {
const GameStateRegistrar kCommonEventIndexesReset{"common event indexes", [] {
  CommonEventNameIndex.clear();
  CommonFileIndex.clear();
}, game_state::Scope::kGameData};
}  // namespace

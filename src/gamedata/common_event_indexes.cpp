#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"

std::unordered_map<std::string, int> CommonEventNameIndex;
std::unordered_map<std::string, int> CommonFileIndex;

void RebuildCommonEventIndexes() {
  CommonEventNameIndex.clear();
  CommonFileIndex.clear();
  // The first event of a name keeps it.
  for (size_t i = 0; i < GameCommonEvents.Size(); ++i)
    CommonEventNameIndex.emplace(GameCommonEvents.events[i].name, static_cast<int>(i));
}

namespace {
const GameStateRegistrar kCommonEventIndexesReset{"common event indexes", [] {
  CommonEventNameIndex.clear();
  CommonFileIndex.clear();
}, game_state::Scope::kGameData};
}  // namespace

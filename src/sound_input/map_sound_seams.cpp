/*
 * Records each map sound call as a MapSoundRequest in one file-local list instead of playing it.
 * MapSoundRequests hands that list out, and the game-state reset empties it; fade lengths are
 * never recorded.
 */
#include "sound_input/map_sound_seams.h"

#include "foundation/game_state_reset.h"
#include "sound_input/sound_manager.h"

namespace {
std::vector<MapSoundRequest> g_requests;
const GameStateRegistrar kMapSoundReset{"map sound requests", [] { g_requests.clear(); }};
}  // namespace

std::vector<MapSoundRequest>& MapSoundRequests() { return g_requests; }

void PlayMapSound(int kind, int number, int /*fadeFrames*/, int channel) {
  g_requests.push_back({MapSoundRequest::kPlay, kind, number, channel, {}});
}

int PlayMapSoundByName(int kind, const std::string& fileName, int /*fadeFrames*/) {
  g_requests.push_back({MapSoundRequest::kPlayByName, kind, 0, 0, fileName});
  // Every by-name request answers -10, the header's value for a file that is not playable.
  return -10;
}

void RestartMapSoundVolume(int kind, int channel) {
  g_requests.push_back({MapSoundRequest::kRestartVolume, kind, 0, channel, {}});
}

std::vector<int> OtherBgsChannels() {
  std::vector<int> channels;
  // Channel 0 is left out, and the rest come in bgsHandle's order.
  for (const auto& [channel, handle] : LiveSoundManager.bgsHandle)
    if (channel != 0) channels.push_back(channel);
  return channels;
}

/*
 * Holds the scene number and pending requests; a game-state reset zeroes the scene and clears
 * every request.
 */
#include "display/scene_requests.h"

#include "foundation/game_state_reset.h"

int SceneNumber = 0;
SceneRequestRecord SceneRequests;

void AskScene(int scene) { SceneRequests.sceneAsked = scene; }

namespace {
const GameStateRegistrar kSceneRequestsReset{"scene requests", [] {
  SceneNumber = 0;
  SceneRequests = SceneRequestRecord{};
}};
}  // namespace

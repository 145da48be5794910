#include "map/game_character.h"
#include "foundation/game_state_reset.h"

#include <climits>

Game_Player GamePlayer;

namespace {
int32_t AddClamped(int32_t a, int b) {
  const int64_t v = static_cast<int64_t>(a) + b;
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int32_t>(v);
}
}  // namespace

void Game_Character::MoveByPixels(int dx, int dy) {
  pixelOffsetX = AddClamped(pixelOffsetX, dx);
  pixelOffsetY = AddClamped(pixelOffsetY, dy);
}

void Game_Character::SetGraphic(const std::string& fileName) { graphicName = fileName; }

void Game_Event::RefreshPage(int) { ++pageRefreshCount; }

namespace {
const GameStateRegistrar kPlayerReset{"player", [] {
  GamePlayer = Game_Player{};
}};
}  // namespace

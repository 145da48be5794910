// The character's frame: the glide toward its cell, jumps, walking patterns, effects,
// and pixel pushes.
#include <algorithm>
#include <climits>

#include "map/game_character.h"

void Game_Character::MoveByPixels(int dx, int dy) {
  pendingStepX = static_cast<int32_t>(std::clamp<int64_t>(int64_t{pendingStepX} + dx, INT_MIN, INT_MAX));
  pendingStepY = static_cast<int32_t>(std::clamp<int64_t>(int64_t{pendingStepY} + dy, INT_MIN, INT_MAX));
}

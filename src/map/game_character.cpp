#include "map/game_character.h"

#include <climits>

#include "foundation/save_buffer.h"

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

// The fields the character holds so far; movement and the rest join this record.
void Game_Character::WriteState() const {
  SaveBuffer.WriteInt32(x);
  SaveBuffer.WriteInt32(y);
  SaveBuffer.WriteInt32(altitude);
  SaveBuffer.WriteInt32(direction);
  SaveBuffer.WriteInt32(pixelOffsetX);
  SaveBuffer.WriteInt32(pixelOffsetY);
  SaveBuffer.WriteString(graphicName);
}

bool Game_Character::ReadState() {
  int32_t facing = 2;
  if (!SaveBuffer.ReadInt32(x) || !SaveBuffer.ReadInt32(y) || !SaveBuffer.ReadInt32(altitude) ||
      !SaveBuffer.ReadInt32(facing) || !SaveBuffer.ReadInt32(pixelOffsetX) ||
      !SaveBuffer.ReadInt32(pixelOffsetY) || !SaveBuffer.ReadString(graphicName))
    return false;
  direction = static_cast<int16_t>(facing >= 1 && facing <= 9 ? facing : 2);
  return true;
}

// A character's part of a saved game.
#include "foundation/save_buffer.h"
#include "map/game_character.h"

void Game_Character::WriteState() const {
  SaveBuffer.WriteInt32(x);
  SaveBuffer.WriteInt32(y);
  SaveBuffer.WriteInt32(altitude);
  SaveBuffer.WriteInt32(direction);
  SaveBuffer.WriteInt32(pendingStepX);
  SaveBuffer.WriteInt32(pendingStepY);
  SaveBuffer.WriteString(graphicName);
}

bool Game_Character::ReadState() {
  int32_t facing = 2;
  if (!SaveBuffer.ReadInt32(x) || !SaveBuffer.ReadInt32(y) || !SaveBuffer.ReadInt32(altitude) ||
      !SaveBuffer.ReadInt32(facing) || !SaveBuffer.ReadInt32(pendingStepX) ||
      !SaveBuffer.ReadInt32(pendingStepY) || !SaveBuffer.ReadString(graphicName))
    return false;
  direction = static_cast<int16_t>(facing >= 1 && facing <= 9 ? facing : 2);
  return true;
}

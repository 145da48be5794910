// Map commands: movement during events on and off (230, 231), a chip's attribute bits
// (240), the map's tile set (241) and filling a rectangle of a tile layer with a chip,
// with the autotile shapes around it mended (242).
#include <algorithm>
#include <cstdint>

#include "gamedata/tilesets.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_change_flags.h"
#include "map/map_commands.h"

namespace {

constexpr int32_t kRestoreAllAttributes = -1000000;
constexpr int32_t kVariableOperand = 1000000;

// A chip operand as a chip number: a literal is an editor chip number, a variable gives
// the chip-index form.
int ChipOperand(Game_EventInterpreter& in, int32_t arg) {
  if (arg < kVariableOperand) return ConvertChipNumber(arg);
  return ConvertChipIndexLayout(in.GetVariable(arg), 1);
}

bool CommandMovementDuringEventsOn(Game_EventInterpreter&) {
  MoveDuringEvents = true;
  return true;
}

bool CommandMovementDuringEventsOff(Game_EventInterpreter&) {
  MoveDuringEvents = false;
  return true;
}

bool CommandSetChipAttribute(Game_EventInterpreter& in) {
  if (in.Arg(1) == kRestoreAllAttributes) {
    GameMap.chipAttributes = GameMap.chipAttributesBase;
  } else {
    const int chip = ChipOperand(in, in.Arg(1));
    if (chip >= 0 && static_cast<size_t>(chip) < GameMap.chipAttributes.size())
      GameMap.chipAttributes[static_cast<size_t>(chip)] = in.Arg(2);
  }
  TilesetChanged = true;
  return true;
}

bool CommandChangeTileset(Game_EventInterpreter& in) {
  const int32_t n = in.GetVariable(in.Arg(1));
  if (n < 0 || static_cast<size_t>(n) >= GameTilesets.Size()) return true;
  Game_Map& map = GameMap;
  map.tileset = GameTilesets[static_cast<size_t>(n)];
  map.chipImageName = map.tileset.imageNames[0];
  for (int k = 0; k < kAutotileSlots - 1; ++k) map.autotileImageNames[k] = map.tileset.imageNames[k + 1];
  map.chipAttributes = map.tileset.chipAttributes;
  map.chipTags = map.tileset.chipTags;
  map.chipAttributesBase = map.chipAttributes;
  ReloadSprites = true;
  TilesetChanged = true;
  return true;
}

bool CommandSetMapChips(Game_EventInterpreter& in) {
  const int32_t layer = static_cast<int32_t>(std::clamp<int64_t>(int64_t{in.GetVariable(in.Arg(1))} - 1, INT32_MIN, INT32_MAX));
  const int chip = ChipOperand(in, in.Arg(6));
  FillMapChips(layer, in.Arg(2), in.Arg(3), in.Arg(4), in.Arg(5), chip);
  return true;
}

}  // namespace

void RegisterMapCommands() {
  RegisterCommandHandler(230, CommandMovementDuringEventsOn);
  RegisterCommandHandler(231, CommandMovementDuringEventsOff);
  RegisterCommandHandler(240, CommandSetChipAttribute);
  RegisterCommandHandler(241, CommandChangeTileset);
  RegisterCommandHandler(242, CommandSetMapChips);
}

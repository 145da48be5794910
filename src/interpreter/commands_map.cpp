// Map commands: placing a character or transferring the player (130), movement during events on and off (230, 231), a chip's attribute bits
// (240), the map's tile set (241) and filling a rectangle of a tile layer with a chip,
// with the autotile shapes around it mended (242).
#include <algorithm>
#include <cstdint>

#include "display/screen.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/screen_sound.h"
#include "gamedata/tilesets.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_change_flags.h"
#include "map/map_commands.h"
#include "map/map_transfer.h"
#include "text/message_window.h"

namespace {

constexpr int32_t kRestoreAllAttributes = -1000000;
constexpr int32_t kVariableOperand = 1000000;

// A chip operand as a chip number: a literal is an editor chip number, a variable gives
// the chip-index form.
int ChipOperand(Game_EventInterpreter& in, int32_t arg) {
  if (arg < kVariableOperand) return ConvertChipNumber(arg);
  return ConvertChipIndexLayout(in.GetVariable(arg), 1);
}

constexpr int32_t kTargetPlayer = -1;        // literal: the player's transfer
constexpr int32_t kTargetRunningEvent = -2;  // literal: the running map event
constexpr int32_t kTargetLocation = -10001;  // a location of the system database
constexpr int kLocationType = 7;             // system database type of the locations

bool FacingDirection(int32_t d) { return d >= 1 && d <= 9 && d != 5; }

// A position operand in half tiles: whole tiles are doubled in 64 bits and held to int32.
int32_t HalfTiles(int32_t v, bool alreadyHalf) {
  const int64_t half = alreadyHalf ? int64_t{v} : int64_t{v} * 2;
  return static_cast<int32_t>(std::clamp<int64_t>(half, INT32_MIN, INT32_MAX));
}

// A field of a location in the system database: a number or a variable code.
int32_t LocationField(Game_EventInterpreter& in, int32_t data, int field) {
  return in.GetVariable(SystemDatabase.ReadInt(kLocationType, data, field));
}

// Captures the screen and starts the move's transition (flag bits 4-7: 1 plain, 2
// repeated), unless a window is open or a transition already runs.
void StartMoveTransition(int32_t flags) {
  const int type = (flags >> 4) & 0xF;
  if (type != 1 && type != 2) return;
  // The repeat: when the running transition ends, its drawing captures the screen again
  // and starts over.
  if (type == 2) Screen.TransitionStartPending = 1;
  if (LiveMessageWindow.Showing != 0 || Screen.TransitionRunning) return;
  Screen.PrepareTransition();
  Screen.StartTransition();
}

bool CommandMoveLocation(Game_EventInterpreter& in) {
  const size_t argc = in.currentCommand != nullptr ? in.currentCommand->args.size() : 0;
  const bool hasFlags = argc > 5, hasDirection = argc > 6;
  const bool halfTiles = hasFlags && (in.Arg(5) & 1) != 0;
  const int32_t target = in.Arg(1);
  bool transfer = false, fromLocation = false, currentMap = false;
  Game_Character* character = nullptr;
  if (target == kTargetLocation) {
    transfer = fromLocation = true;
  } else if (target == kTargetPlayer) {
    transfer = true;
    currentMap = in.Arg(4) == -1;
  } else if (target == kTargetRunningEvent) {
    character = in.CharacterByCode(-1);
  } else {
    const int32_t code = in.GetVariable(target);
    if (code <= -1000) return true;
    if (code == -2) {
      transfer = currentMap = true;  // the player, by its character code
    } else {
      character = in.CharacterByCode(code);
    }
  }
  if (!transfer) {
    MoveOriginLocation = {ProcessingMapId, ProcessingMapEventId, ProcessingCommonEventId, ProcessingLine};
    if (character == nullptr) return true;
    character->MoveTo(in.GetVariable(in.Arg(2)), in.GetVariable(in.Arg(3)), halfTiles ? 1 : 0);
    if (hasDirection) {
      const int32_t d = in.GetVariable(in.Arg(6));
      if (FacingDirection(d)) character->direction = static_cast<int16_t>(d);
    }
  } else {
    // One transfer at a time: wait until the map scene has carried out the last one and
    // the screen has finished its transition.
    if (MapTransfer.pending || Screen.TransitionRunning) return false;
    MoveOriginLocation = {ProcessingMapId, ProcessingMapEventId, ProcessingCommonEventId, ProcessingLine};
    MapTransfer.pending = true;
    if (fromLocation) {
      const int32_t data = in.GetVariable(in.Arg(2));
      MapTransfer.mapId = LocationField(in, data, 0);
      MapTransfer.x = HalfTiles(LocationField(in, data, 1), false);
      MapTransfer.y = HalfTiles(LocationField(in, data, 2), false);
    } else {
      MapTransfer.mapId = currentMap ? GameMap.mapId : in.GetVariable(in.Arg(4));
      MapTransfer.x = HalfTiles(in.GetVariable(in.Arg(2)), halfTiles);
      MapTransfer.y = HalfTiles(in.GetVariable(in.Arg(3)), halfTiles);
    }
    if (hasDirection) {
      const int32_t d = in.GetVariable(in.Arg(6));
      if (FacingDirection(d)) GamePlayer.direction = static_cast<int16_t>(d);
    }
    MapTransfer.direction = GamePlayer.direction;
    in.waitFrames = 1;
  }
  if (hasFlags) StartMoveTransition(in.Arg(5));
  return true;
}

bool CommandMovementDuringEventsOn(Game_EventInterpreter&) {
  GameMap.motion.SetMoveDuringEvents(true);
  return true;
}

bool CommandMovementDuringEventsOff(Game_EventInterpreter&) {
  GameMap.motion.SetMoveDuringEvents(false);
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
  RegisterCommandHandler(130, CommandMoveLocation);
  RegisterCommandHandler(230, CommandMovementDuringEventsOn);
  RegisterCommandHandler(231, CommandMovementDuringEventsOff);
  RegisterCommandHandler(240, CommandSetChipAttribute);
  RegisterCommandHandler(241, CommandChangeTileset);
  RegisterCommandHandler(242, CommandSetMapChips);
}

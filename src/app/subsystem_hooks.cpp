/*
 * Registers each subsystem's hooks in a fixed order: the message table and game data first, then
 * the display, map, interpreter, text, save and scene tiers.
 */
#include "app/subsystem_hooks.h"

#include "display/display_hooks.h"
#include "gamedata/gamedata_hooks.h"
#include "interpreter/interpreter_hooks.h"
#include "map/map_hooks.h"
#include "messages/message_table.h"
#include "save/save_variables.h"
#include "scene/scene_hooks.h"
#include "text/text_hooks.h"

void RegisterSubsystemHooks() {
  RegisterMessageTable();
  RegisterGameDataHooks();
  RegisterDisplayHooks();
  RegisterMapHooks();
  RegisterInterpreterHooks();
  RegisterTextHooks();
  RegisterSaveHooks();
  RegisterSceneHooks();
}

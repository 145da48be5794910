#include "app/subsystem_hooks.h"

#include "display/display_hooks.h"
#include "gamedata/gamedata_hooks.h"
#include "messages/message_table.h"

void RegisterSubsystemHooks() {
  RegisterMessageTable();
  RegisterGameDataHooks();
  RegisterDisplayHooks();
}

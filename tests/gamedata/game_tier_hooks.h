// The game tier's hooks as start-up installs them.
#pragma once

#include "display/display_hooks.h"
#include "interpreter/interpreter_hooks.h"
#include "map/map_hooks.h"
#include "text/text_hooks.h"

inline void RegisterGameTierHooksForTests() {
  RegisterDisplayHooks();
  RegisterMapHooks();
  RegisterInterpreterHooks();
  RegisterTextHooks();
}

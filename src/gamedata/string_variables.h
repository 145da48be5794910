// String variables share the VariableId with numbers: Game_Variables::GetStringVariable
// answers the text an id addresses and Game_Variables::SetStringVariable stores one
// (both declared in gamedata/variables.h; the live-store forms as well).
#pragma once

#include "gamedata/variables.h"

// The answer of a read that addresses no text.
inline constexpr const char* kStringVariableError = "<<ERROR>>";

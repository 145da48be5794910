// The system variables and strings at work: their slots (gamedata/system_slots.h) and the
// screen-and-sound record's values, and what writing them does to the window, sound, input
// and the map. The store in the game data reaches them through its system-value hooks
// (RegisterSceneHooks).
#pragma once

#include <cstdint>
#include <string>

#include "gamedata/string_read.h"

struct Game_Variables;
struct SystemValueTarget;

// System variable n of a record and its slots; -1 for numbers that name none.
int32_t ReadSystemValue(const SystemValueTarget& t, int n);
void WriteSystemValue(const SystemValueTarget& t, int n, int32_t v);
// The same through a store: 0 and no effect for a store without a record.
int32_t ReadSystemVariable(Game_Variables& store, int n);
void WriteSystemVariable(Game_Variables& store, int n, int32_t v);

// System string n; an empty text for numbers that name none. Writes to read-only or
// unknown numbers do nothing.
StringRead ReadSystemString(int n);
void WriteSystemString(int n, const std::string& text);

// The variable store's save section: Game_Variables::WriteToSave and
// Game_Variables::ReadFromSave (declared in gamedata/variables.h).
//
// Layout, little-endian (int32 unless noted):
//   seed; map count, per map an event count, per event a uint8 length and the values;
//   set count, per set a length and the values; string count and the texts;
//   common self rows, per row a uint8 length and the values; common self string rows,
//   per row a uint8 length and the texts; from save format 149 on the unexpanded-string
//   count and per entry an int32 id and a uint8 flag.
// A text is an int32 length L (bytes + 1) and L bytes ending in a 0 byte; saves before
// format 111 store L as an int16.
#pragma once

#include <string>

#include "gamedata/variables.h"

// Brings a text stored with the older two-byte code form (byte 1, code) to the
// current form (byte 1, length 2, code).
std::string UpgradeOldTextCodes(const std::string& text);

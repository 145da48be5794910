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
// current form (byte 1, length, code), through the text codes' hook.
std::string UpgradeOldTextCodes(const std::string& text);

// What reading old saves asks of the text-code language. Registered by the text codes
// (RegisterTextHooks); the default leaves the text as it is.
struct SaveTextHooks {
  std::string (*upgradeCodes)(std::string text) = nullptr;
};
// A null member keeps (or restores) its default.
void SetSaveTextHooks(const SaveTextHooks& hooks);

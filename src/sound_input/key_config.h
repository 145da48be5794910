// The configurable action keys (0 decide, 1 cancel, 2 sub), one keyboard key and
// one pad button each, kept in the system-value slots; and the key names.
#pragma once

#include <cstdint>
#include <string>

struct SystemSlots;

// Keyboard key codes are 100 + kit key code (100 to 355); pad button n is 300 + n
// (301 to 320). Null slots mean the live ones. Assigning a key that another slot
// holds swaps the two slots. Codes out of range are refused (reported in test play).
void SetKeyConfig(int32_t code, int32_t slot, bool keyboard, SystemSlots* slots);
// The slot's key code; 0 for a slot other than 0 to 2 or a pad value that is no button.
int32_t GetKeyConfig(int32_t slot, bool keyboard, SystemSlots* slots);
// The display name of the slot's key in the live slots; empty when there is none.
std::string GetKeyConfigName(int32_t slot, bool keyboard);
// The display name of a kit key code; "???" for codes without a name.
std::string KeyName(int32_t kitCode);

// `player GAME --variable ID=VALUE`: variables that hold a value from the first scene pass
// on, as if the game had set them before it started (scripted runs pick a scene this way).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VariablePreset {
  int32_t id = 0;     // a variable id as commands name it (2000005: normal variable 5)
  int32_t value = 0;
};

// A whole decimal number of the command line that fits in 32 bits; false for anything else.
bool ParseInt32(const std::string& text, int32_t* out);

// "ID=VALUE", both whole 32-bit numbers (VALUE may be negative); false for anything else.
bool ParseVariablePreset(const std::string& text, VariablePreset* out);

// Writes the values into the live variable store, in order (after start-up).
void ApplyVariablePresets(const std::vector<VariablePreset>& presets);

// System variables (9000000 + n) and system strings (9900000 + n): the engine's own
// settings and measurements that games read and write like variables. The numeric
// pair runs on a store (Game_Variables::SetSystemVariable / GetSystemVariable, declared
// in gamedata/variables.h); the strings are global.
#pragma once

#include <string>

#include "gamedata/variables.h"

// The text of system string n; an empty text for numbers that name none.
std::string GetSystemString(int n);
// Writes the writable system strings; always answers an empty text.
std::string SetSystemString(int n, const std::string& text);

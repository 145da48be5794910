// "<<DATA_TO_XY/": a block of values from an XY array, a constant, a database type or the
// current map copied into an XY array with an operator (hidden_codes_data_to_xy.cpp).
#pragma once

#include <string>

struct Game_EventInterpreter;

std::string PerformDataToXy(Game_EventInterpreter& self, const std::string& text);

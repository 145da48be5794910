// Throwaway stand-in for the system-variable and system-string tables: every number
// answers as one that names nothing. Replaced when those tables are built.
#include "gamedata/system_values.h"

void Game_Variables::SetSystemVariable(int, int32_t) {}
int32_t Game_Variables::GetSystemVariable(int) { return -1; }
std::string GetSystemString(int) { return {}; }
std::string SetSystemString(int, const std::string&) { return {}; }

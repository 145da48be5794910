// Whether a folder holds a game at all, asked before the player writes anything into it.
#pragma once

#include <string>

// True when the folder has its game data: a "Data" folder or a "Data.fenx" archive (names
// matched without regard to case). Otherwise *missing says what was looked for, in one line.
bool FolderHoldsGameData(const std::string& folder, std::string* missing);

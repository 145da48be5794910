// Whether a folder holds a game at all, asked before the player writes anything into it.
#pragma once

#include <string>

// True when the folder has its game data: a "Data" folder or a "Data.fenx" archive (names
// matched without regard to case). Otherwise *missing says what was looked for, in one line.
bool FolderHoldsGameData(const std::string& folder, std::string* missing);
// The report of a game folder whose path is longer than the system takes (the message
// table's text, its line ends as a terminal wants them).
std::string GameFolderTooLongText(const std::string& folder);

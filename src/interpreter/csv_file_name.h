// The file name of the commands that read or write rows as a CSV file (database rows, XY
// array rows).
#pragma once

#include <string>

struct Game_EventInterpreter;

// The command's first text with the text codes expanded for the running event and decoded.
// False, reported as a name outside the game folder, when the path rules refuse it.
bool CsvFileName(const Game_EventInterpreter& in, std::string& name);

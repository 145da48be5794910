// Starting the running program's own executable again (the game's restart).
#pragma once

#include <string>
#include <vector>

// Starts the executable this process runs from, with the given arguments, in the given
// folder (the current folder when empty). Answers the new process's id, or -1 when it
// could not be started. The caller ends its own process afterwards.
int DxStartOwnProgram(const std::vector<std::string>& args, const std::string& folder);

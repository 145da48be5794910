// Starting the running program's own executable again (the game's restart).
#pragma once

#include <string>
#include <vector>

// The path of the executable this process runs from; empty when it cannot be read.
std::string DxOwnProgramPath();
// Starts the executable at path with the given arguments, in the given folder (the current
// folder when empty). Answers the new process's id, or -1 when it could not be started.
int DxStartProgram(const std::string& path, const std::vector<std::string>& args, const std::string& folder);
// DxStartProgram of DxOwnProgramPath. The caller ends its own process afterwards.
int DxStartOwnProgram(const std::vector<std::string>& args, const std::string& folder);

// The orderly end of the program.
#pragma once

#include <string>
#include <vector>

void ShutdownPlayer();

// The arguments and the folder the program was started with, kept for a restart.
void KeepStartArguments(std::vector<std::string> args, std::string folder);
// The game's restart: the orderly end with the settings file's start value 0, then the
// program's own executable started again with the kept arguments; ends this process.
[[noreturn]] void RestartPlayer();

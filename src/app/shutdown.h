// The orderly end of the program, and the game's restart carried out after it.
#pragma once

#include <string>
#include <vector>

void ShutdownPlayer();

// The arguments and the folder the program was started with, kept for a restart; system
// string 75 shows the arguments as one text.
void KeepStartArguments(std::vector<std::string> args, std::string folder);
// The arguments as one text: separated by blanks, an argument holding a blank, a quote or
// nothing at all put in double quotes (a quote inside doubled).
std::string JoinStartArguments(const std::vector<std::string>& args);

// The game's restart request (the extended command's hook): the game ends through the
// scene loop, and main then calls FinishRestart instead of ShutdownPlayer.
void RequestRestart();
bool RestartRequested();
// Starts a program: the executable's path, the arguments, the folder to start in. Answers
// the new process's id or -1. Tests replace it; the default starts a real process.
using ProgramStartFn = int (*)(const std::string& executable, const std::vector<std::string>& args,
                               const std::string& folder);
void SetProgramStartHook(ProgramStartFn fn);
// The orderly end with the settings file's start value 0, then the program's own executable
// started again with the kept arguments in the kept folder. Answers the exit status for
// this process: 0, or 1 when the new process could not be started.
int FinishRestart();

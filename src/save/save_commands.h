// The save side of the save, load and save-variable commands, with their arguments
// decoded. The event command handlers call these.
#pragma once

#include <string>

constexpr const char* kSaveSlotPrefix = "Save/SaveData";

// A file name taken from a string variable: every encoded backslash (01 02 01) becomes
// "\", then every doubled backslash a single one.
std::string CleanSaveFileName(std::string name);

// False, with the report, when a name from a string variable would leave the game folder.
bool CheckSaveCommandFileName(const std::string& name);

enum SaveLoadOperation { kSaveOperation = 0, kLoadOperation = 1, kLoadReplayOperation = 2 };

struct SaveLoadRequest {
  int operation = kSaveOperation;
  int slot = 0;
  std::string name = kSaveSlotPrefix;  // the prefix for slots, the file name for slot 0
  bool inParallelEvent = false;        // the running event (or its caller) is parallel
};

// Flushes queued writes first, then saves, or checks a load. Neither load runs in a
// parallel event: either replaces the map, whose parallel interpreters would be destroyed
// under the command. Answers true for a load that may go on: the caller closes what the
// load replaces under it (the command's windows), then reads it with FinishLoadCommand.
bool StartSaveLoadCommand(const SaveLoadRequest& request);
// The load of a request StartSaveLoadCommand let through. Answers true when it succeeded
// (the handler then starts the transition, idles the root interpreter and ends the
// loading interpreter's frame).
bool FinishLoadCommand(const SaveLoadRequest& request);

// The foundation's steps of start-up and shut-down.
#pragma once

#include <string>

struct FoundationOptions {
  std::string gameFolder;  // the game folder; empty: the current folder
  bool testPlay = false;   // --test-play
};
// Sets GameFolder (absolute, ending with "/"), DataFolderPath, TestPlayFlag, deletes the old
// error log, and starts the frame counters afresh. False when the game folder does not exist.
bool StartFoundation(const FoundationOptions& options);
// Closes the debug window and empties the image cache.
void ShutdownFoundation();
// Back to the state before start-up: the foundation's globals, the debug text, the image
// cache, the frame counters and the input state, then every registered reset step (tests).
void ResetFoundationState();

// Adds a step that ResetFoundationState runs after its own: the floors above clear their
// part of the start-up state with it (the display its screen records, the game data its
// value watch). A step added twice runs once. Default: no steps.
void AddFoundationResetStep(void (*step)());

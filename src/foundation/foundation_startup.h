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

// The app's scene dispatch: runs the scene SceneNumber names (a scene asked from below
// taken in first) until the game ends (SceneNumber -1), the window closes or the frame
// limit is reached.
#pragma once

#include "app/key_script.h"

#include <string>

struct SceneLoopOptions {
  int frames = -1;          // stop after this many passes of any scene (-1: no limit)
  std::string screenshot;   // PNG of the last frame, written when the loop ends
  std::string gameFolder;
  std::vector<KeyScriptLine> keys;  // held pass by pass; empty: the real keyboard
  // An unwatched run (--unpaced): each pass ends once a download under way has come back and
  // the saves being written have reached their files, so that the pass they land in does not
  // hang on the machine's speed.
  bool settleWorkUnderway = false;
};

// Returns the number of passes run; false in *screenshotFailed when the PNG could not be written.
int RunSceneLoop(const SceneLoopOptions& options, bool* screenshotFailed);

// The message and choice windows' texts at a point of the game screen: what F2's text copy
// (scene/clipboard_copy.h) asks the windows.
#pragma once

#include <string>

struct WindowTextsAt {
  bool cursorChoice = false;   // the choice window is open with its cursor on a choice
  std::string cursorText;      // that choice's text
  bool mouseStill = false;     // the mouse has not moved since the cursor last changed
  bool candidate = false;      // the message or a choice lies under the point
  std::string candidateText;
};

WindowTextsAt ShownWindowTextsAt(int x, int y);

// F2: the shown text under the mouse (or the choice under the keys' cursor) goes to the
// clipboard without its encoded text codes.
#pragma once

#include <string>

// What the message and choice windows (the text floor, which registers the source) show
// at a point of the game screen.
struct WindowTextsAt {
  bool cursorChoice = false;   // the choice window is open with its cursor on a choice
  std::string cursorText;      // that choice's text
  bool mouseStill = false;     // the mouse has not moved since the cursor last changed
  bool candidate = false;      // the message or a choice lies under the point
  std::string candidateText;
};
using WindowTextsFn = WindowTextsAt (*)(int x, int y);
// nullptr: no windows (nothing but text pictures can be copied).
void SetWindowTextsSource(WindowTextsFn fn);

// Chooses the text and copies it when "Game.ini" allows copying (the copy setting and
// clipboard use both 1 or more). Nothing chosen leaves the clipboard unchanged.
void CopyTextToClipboard();
// The text F2 would copy (codes still in), empty when none; the copy's own choice.
bool ChooseTextToCopy(std::string* text);

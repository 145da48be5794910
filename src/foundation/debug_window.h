// The debug window of test play: a second window beside the game window that shows the
// last 2000 characters of the debug text and saves the whole log with its button.
#pragma once

#include "foundation/debug_text.h"

// Where the game screen is, for placing the window beside it: the game screen's size and
// the desktop's width. The display registers it; nullptr (the default) asks the kit.
using GameScreenAreaFn = void (*)(int* width, int* height, int* desktopWidth);
void SetDebugWindowScreenArea(GameScreenAreaFn fn);

namespace DebugWindow {
// Opens the window (when it is not open) and empties the log.
void Open(void* instance = nullptr);
void Close();
// Moves old text into chunks and shows the tail; only clears DebugTextChanged while closed.
void Refresh();
// Carries out what the window's events asked for (close, save button, resize). Called by
// every input poll.
void ProcessEvents();
}  // namespace DebugWindow

// The debug window's own SDL window: a text pane showing the log's tail, a caption line and
// a save button. The kit's pump hands its events here (DxSetMessageDialog); what they ask
// for is kept until DebugWindowPlatformTakeEvents is called.
#pragma once

#include <string>

struct DebugWindowEvents {
  bool closeRequested = false;
  bool saveClicked = false;
  bool resized = false;
};

// Creates the window at (x, y) with the outer size w x h (minimum 100 x 150) and gives the
// focus back to the game window. False when it cannot be made.
bool DebugWindowPlatformCreate(const std::string& titleUtf8, const std::string& footerUtf8,
                               const std::string& buttonUtf8, int x, int y, int w, int h,
                               void* gameWindow);
void DebugWindowPlatformDestroy();
bool DebugWindowPlatformExists();
// Replaces the shown text (lines separated by "\r\n") and redraws; the view follows the end.
void DebugWindowPlatformSetText(const std::string& utf8);
void DebugWindowPlatformRedraw();
void DebugWindowPlatformGetOuterSize(int* w, int* h);
DebugWindowEvents DebugWindowPlatformTakeEvents();
// The button's rectangle in window pixels (tests click it through the event queue).
void DebugWindowPlatformButtonRect(int* x, int* y, int* w, int* h);
unsigned DebugWindowPlatformWindowId();

// Screenshots (PrintScreen, Scroll Lock or Pause, held): the frame just drawn is saved as
// "ScreenShot_<year>_<month><day>_<hour>_<minute>_<second>.png" in the game folder and a
// notice waits for a key, a modal screen of its own. A second shot within the same second
// replaces the first.
#pragma once

#include <cstdint>
#include <string>

// True when a screenshot is to be taken now: the window is active, "Game.ini" and the game
// allow screenshots, and a screenshot key is held.
bool ScreenshotKeyPressed();
// Saves the frame, shows the notice (or the failure line when the save failed) and waits.
// Answers the notice's first line.
std::string TakeScreenshot();
// The file name for a local time given in seconds since the epoch.
std::string ScreenshotFileName(int64_t calendarSeconds);

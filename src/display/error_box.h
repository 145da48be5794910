// The error reporter's box on the game screen and its key wait: a modal screen of its own.
#pragma once

#include <string>

// Draws the box with the report's three texts (split in two lines when wider than the
// screen) and presents the frame.
void PresentErrorBox(const std::string& message, const std::string& detail, const std::string& location);
// Waits for decide, cancel or a mouse button (pressed, or held for more than 10 polls); F12
// and F11 become requests for the scene loop. Closing the window ends the game in order.
void WaitForErrorBoxKey();

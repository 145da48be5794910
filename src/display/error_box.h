// The error reporter's box on the game screen and its key wait: a modal screen of its own.
// The scene registers the wait as the reporter's (ReportHooks.waitForKey) with its function
// keys.
#pragma once

#include <string>

// Draws the box with the report's three texts (split in two lines when wider than the
// screen) and presents the frame.
void PresentErrorBox(const std::string& message, const std::string& detail, const std::string& location);
// Waits for decide, cancel or a mouse button (pressed, or held for more than 10 polls); F12
// and F11 become requests for the scene loop. Each poll that does not end the wait, and the
// one that sees F12 or F11, calls functionKeys (when not nullptr): the function keys of a
// modal screen, which leave the reset and the reload to the requests but make a full-screen
// change at once. Closing the window ends the game in order.
void WaitForErrorBoxKey(void (*functionKeys)());

// Unattended runs (headless or scripted: nobody is at the keys). While on, the key wait
// writes the report (LastErrorText) to stderr and ends at once, as if the box had been
// dismissed, so such a run goes on and its frame limit still ends it. Off by default;
// the app switches it on from its command line and video driver.
void SetErrorBoxUnattended(bool unattended);
bool ErrorBoxUnattended();

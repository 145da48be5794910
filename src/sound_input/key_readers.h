// Which key or pad button the player uses, read from the last poll (InputState). The
// key-input command asks these. Modes: 0 and 1 held, 2 pressed in this poll, 3 released in
// this poll, 4 hold length in polls; other modes answer 0. Answers are key codes (keyboard
// 100 + kit code, pad button n 300 + n), hold lengths or 0.
#pragma once

#include <cstdint>

// `code` 100 to 355 asks for that key; any other code scans kit codes 2 to 146, passing over
// Esc, Backspace, Enter, both Shift keys, Space, Caps Lock and Kana. `last` (kept by the caller)
// is the kit code of a key to pass over: `remember` starts a wait (only a key pressed in this
// very poll answers, and it is remembered), `newOnly` passes over keys already held before.
int32_t ReadKeyboardKeyCode(bool remember, bool newOnly, int32_t& last, int32_t code, int32_t mode);
// `code` 301 to 320 asks for that button; any other code scans buttons 1 to 20. `last` is the
// set of button bits to pass over in a scan, or the code of a given button already answered.
int32_t ReadPadButtonCode(bool remember, bool newOnly, int32_t& last, int32_t code, int32_t mode);

// The value the key-input command stores: which basic key, direction, keyboard key, pad
// button, mouse button or position, pad axis, hat or touch the player gives, read from the
// last poll. The interpreter's command decodes its arguments into a request, keeps the
// remembered keys between frames and stores the outcome.
#pragma once

#include <cstdint>

struct KeyInputRequest {
  int32_t flags = 0;        // kind 0xF, accepted keys 0x10 0x20 0x40, wait 0x80, device 0xF00,
                            // one given key 0x1000, timing 0xF0000
  int32_t keyCode = 0;      // the one key or button to test (0: any)
  int32_t touchNumber = 0;  // the touch to read
  bool waiting = false;     // the command waits for an answer
  bool blocked = false;     // a game was loaded this frame or a text field is being typed into
};

// Kept by the interpreter across the frames of one wait.
struct KeyInputMemory {
  int32_t keyboardLast = 0;
  int32_t padLast = 0;
};

struct KeyInputOutcome {
  bool store = false;     // write `value` into the command's variable
  int32_t value = 0;
  bool waitEnds = false;  // the wait is over (the interpreter goes on next frame)
};

// The start of a waiting command: a key or button that became held in this very poll is
// remembered so that it does not end the wait at once.
void StartKeyInputWait(int32_t flags, KeyInputMemory& memory);
// One frame of the command (once for the immediate form, every frame while it waits).
KeyInputOutcome UpdateInputWait(const KeyInputRequest& request, KeyInputMemory& memory);
// The device's value alone (0 none).
int32_t ReadKeyInputValue(const KeyInputRequest& request, KeyInputMemory& memory);

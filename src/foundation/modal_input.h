// What the foundation's modal screens (the error box's key wait, and the notices and pages
// that wait the same way) read of the player's input, one poll at a time.
//
// The input subsystem registers its own poll, which keeps the game's input record, the key
// configuration and the replay in step. Until it does (tools, and runs of the foundation
// alone), the kit's keyboard and mouse are read directly with the default keys: decide is Z,
// Space or Enter, cancel is X or Esc, and the left and right mouse buttons.
#pragma once

struct ModalKeys {
  bool resetHeld = false;   // F12
  bool reloadHeld = false;  // F11
  bool decideHeld = false, decidePressed = false;  // pressed: held now, not in the previous poll
  bool cancelHeld = false, cancelPressed = false;
  bool mouseLeftHeld = false, mouseLeftPressed = false;
  bool mouseRightHeld = false, mouseRightPressed = false;
};

using ModalKeysPoller = ModalKeys (*)();
// nullptr restores the direct reading.
void SetModalKeysPoller(ModalKeysPoller poller);
// Polls the input once for a modal screen.
ModalKeys PollModalKeys();

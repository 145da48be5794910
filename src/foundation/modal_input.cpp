/*
 * Gives the modal screens one input poll: the registered poller when there is one, otherwise a
 * direct read of the kit's keyboard and mouse that derives the pressed edges from its own previous
 * reading.
 */
#include "foundation/modal_input.h"

#include <cstdint>

#include "platform/dx.h"

namespace {

ModalKeysPoller poller = nullptr;

// The direct reading keeps its own previous poll for the pressed edges.
ModalKeys previous;

// Each direct read consumes an edge: with a key held through two polls in a row, only the first of
// them reports it as pressed.
ModalKeys ReadKit() {
  uint8_t keys[DX_KEY_COUNT];
  DxGetKeyboardState(keys);
  const int buttons = DxGetMouseButtons();
  ModalKeys now;
  now.resetHeld = keys[DX_KEY_F12] != 0;
  now.reloadHeld = keys[DX_KEY_F11] != 0;
  now.decideHeld = keys[DX_KEY_Z] || keys[DX_KEY_SPACE] || keys[DX_KEY_RETURN] || keys[DX_KEY_NUMPADENTER];
  now.cancelHeld = keys[DX_KEY_X] || keys[DX_KEY_ESCAPE];
  now.mouseLeftHeld = (buttons & 1) != 0;
  now.mouseRightHeld = (buttons & 2) != 0;
  now.decidePressed = now.decideHeld && !previous.decideHeld;
  now.cancelPressed = now.cancelHeld && !previous.cancelHeld;
  now.mouseLeftPressed = now.mouseLeftHeld && !previous.mouseLeftHeld;
  now.mouseRightPressed = now.mouseRightHeld && !previous.mouseRightHeld;
  previous = now;
  return now;
}

}  // namespace

void SetModalKeysPoller(ModalKeysPoller p) {
  poller = p;
  // Clearing the previous reading means a key still held when the direct reading resumes counts as
  // pressed on the next poll.
  previous = ModalKeys{};
}

ModalKeys PollModalKeys() { return poller ? poller() : ReadKit(); }

// Keyboard and mouse input, polled once per frame and once per round of every modal wait.
// Keys are the kit's key codes (platform/dx.h, DX_KEY_...). The settings of "Game.ini" are in
// sound_input/game_ini_settings.h and foundation/function_key_options.h.
#pragma once

#include <cstdint>

#include "platform/dx.h"

enum InputButton { BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT, BUTTON_DECIDE, BUTTON_CANCEL, BUTTON_SUB, BUTTON_FOURTH, BUTTON_COUNT };

struct InputStateRecord {
  // Per kit key code: held in this poll (after the enable table), and pressed (held in this
  // poll, not in the previous one).
  bool keyHeld[DX_KEY_COUNT] = {};
  bool keyPressed[DX_KEY_COUNT] = {};
  // Key groups: either Shift, either Ctrl, the screenshot keys (Print Screen, Scroll Lock,
  // Pause) and either Windows key (read even when the enable table switches it off).
  bool shiftHeld = false, shiftPressed = false;
  bool ctrlHeld = false, ctrlPressed = false;
  bool screenshotHeld = false, screenshotPressed = false;
  bool windowsHeld = false, windowsPressed = false;

  bool decideHeld = false, decidePressed = false;
  bool cancelHeld = false, cancelPressed = false;
  bool subHeld = false, subPressed = false;
  // Directions 2, 4, 6, 8 (down, left, right, up).
  bool dirHeld[10] = {};
  bool dirPressed[10] = {};

  bool mouseLeftHeld = false, mouseLeftPressed = false;
  bool mouseRightHeld = false, mouseRightPressed = false;
  bool mouseMiddleHeld = false, mouseMiddlePressed = false;
  int wheel = 0;        // rotation during the poll
  int mouseX = 0, mouseY = 0;            // in game pixels
  int secondMouseX = -1, secondMouseY = -1;
  int mouseStateValue = 0;
  uint8_t mouseVisibleOption = 1;        // passed to DxSetMouseVisible after display changes

  // The eight per-frame flags the rest of the game reads (and a replay records).
  uint8_t frameFlags[BUTTON_COUNT] = {};
  // The real decide, cancel and sub flags, apart from a replay.
  bool realDecide = false, realCancel = false, realSub = false;

  // Per-key enable table (kit key codes): the input commands switch keys off here.
  uint8_t keyEnabled[DX_KEY_COUNT];
  InputStateRecord();
};
extern InputStateRecord InputState;

// Polls keyboard and mouse once (only while the game window is in the foreground) and
// processes the debug window's pending events.
void PollInput();
// Forgets every held key (tests, and after the window regains the focus).
void ResetInputState();
// Registers the input's hooks with the floors below: the modal screens' key poll.
void RegisterInputHooks();


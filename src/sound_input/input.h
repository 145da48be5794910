// The one input record: keyboard, mouse and pad, polled once a frame (and once a round in
// every modal wait) into every view the game reads, with the presses event commands force for
// one poll, the switches that turn keys off, key repeat, hold counters and the replay.
// Keys are the kit's key codes (platform/dx.h, DX_KEY_...). The settings the poll obeys live
// in the live system-value slots (repeat timing, key configuration, pad switches,
// gamedata/system_slots.h); the switches a game keeps in its save are the record's own copy.
#pragma once

#include <cstdint>

#include "foundation/modal_input.h"
#include "platform/dx.h"
#include "sound_input/input_enable_copy.h"

struct InputStateRecord {
  // Directions held this poll, and the modifiers.
  uint8_t Up = 0, Down = 0, Left = 0, Right = 0;
  uint8_t CtrlHeld = 0, ShiftHeld = 0, CtrlPressed = 0, ShiftPressed = 0, AltHeld = 0;
  uint8_t UpPressed = 0, DownPressed = 0, LeftPressed = 0, RightPressed = 0;
  // Which of two opposite directions wins: the one pressed last.
  uint8_t VerticalUp = 0, VerticalDown = 0, HorizontalLeft = 0, HorizontalRight = 0;
  // The one direction that wins among all four.
  uint8_t SingleUp = 0, SingleDown = 0, SingleLeft = 0, SingleRight = 0;
  uint8_t MouseLeft = 0, MouseRight = 0, MouseMiddle = 0;
  uint8_t MouseLeftPressed = 0, MouseRightPressed = 0, MouseMiddlePressed = 0;
  int32_t MouseX = 0, MouseY = 0;  // game pixels
  // Directions as the numeric pad numbers them: 8 up, 2 down, 4 left, 6 right, 7 9 1 3, 0.
  int32_t Dir8 = 0, Dir4 = 0, Dir4Pressed = 0, Dir4Repeat = 0, Dir8Changed = 0, Dir8Repeat = 0;
  int32_t Wheel = 0;
  int32_t MouseDeltaX = 0, MouseDeltaY = 0;
  int32_t Vertical = 0, VerticalPressed = 0, VerticalRepeat = 0;
  int32_t Horizontal = 0, HorizontalPressed = 0, HorizontalRepeat = 0;
  // The action keys as read from the devices, and as the game obeys them (a replay's).
  uint8_t DecideRaw = 0, CancelRaw = 0, SubRaw = 0, TriggerRaw = 0;
  uint8_t DecideRawPressed = 0, CancelRawPressed = 0, SubRawPressed = 0, TriggerRawPressed = 0;
  uint8_t Decide = 0, Cancel = 0, Sub = 0, Trigger = 0;
  uint8_t DecidePressed = 0, CancelPressed = 0, SubPressed = 0, TriggerPressed = 0;
  uint8_t F2 = 0, F2Pressed = 0, F3 = 0, F3Pressed = 0, F4 = 0, F4Pressed = 0, F5 = 0, F5Pressed = 0;
  uint8_t F6 = 0, F6Pressed = 0, F7 = 0, F7Pressed = 0, F9 = 0, F9Pressed = 0, F8 = 0, F8Pressed = 0;
  uint8_t F10 = 0, F10Pressed = 0, F10Released = 0, F11 = 0, F11Pressed = 0, F12 = 0, F12Pressed = 0;
  uint8_t ScreenshotKey = 0, ScreenshotKeyPressed = 0;  // Print Screen, Scroll Lock or Pause
  int32_t PrevMouseX = 0, PrevMouseY = 0;
  int32_t RawMouseX = 0, RawMouseY = 0;  // screen pixels, before clamping and scaling
  uint8_t Keyboard[DX_KEY_COUNT] = {};     // after forcing and the key switches
  uint8_t RawKeyboard[DX_KEY_COUNT] = {};  // as the kit reports the focused keyboard
  uint8_t PrevKeyboard[DX_KEY_COUNT] = {};
  int32_t DecideRepeat = 0, CancelRepeat = 0;
  int32_t DecideRepeatCount = 0, CancelRepeatCount = 0;
  uint8_t Enter = 0, EnterPressed = 0;
  uint32_t PadBits = 0;  // bits 0-3 directions, bit n + 3 pad button n (1 to 20)
  // Presses forced for the next poll only.
  uint8_t ForcedDecide = 0, ForcedCancel = 0, ForcedSub = 0;
  uint8_t ForcedUp = 0, ForcedDown = 0, ForcedLeft = 0, ForcedRight = 0;
  uint8_t ForcedKeys[DX_KEY_COUNT] = {};
  uint8_t ForcedMouseLeft = 0, ForcedMouseMiddle = 0, ForcedMouseRight = 0;
  uint8_t ForcedWheelOn = 0;
  int32_t ForcedMouseX = -1000, ForcedMouseY = -1000, ForcedWheel = -1000;  // -1000 none; game pixels
  // Switches: a key that is off is not read. Flags 0 to 6 gate all input of the action keys
  // and directions, 7 to 13 only the player's own walking and checking.
  uint8_t KeyEnabled[DX_KEY_COUNT];
  uint8_t DecideEnabled = 1, CancelEnabled = 1, SubEnabled = 1;
  uint8_t UpEnabled = 1, DownEnabled = 1, LeftEnabled = 1, RightEnabled = 1;
  uint8_t PlayerDecideEnabled = 1, PlayerCancelEnabled = 1, PlayerSubEnabled = 1;
  uint8_t PlayerUpEnabled = 1, PlayerDownEnabled = 1, PlayerLeftEnabled = 1, PlayerRightEnabled = 1;
  uint8_t MouseEnabled = 1, PadEnabled = 1;
  // The switches as the game keeps them in its save (sound_input/input_enable_copy.h).
  InputEnableCopy keptEnables = AllInputEnables();
  // A decide or cancel key held through a key-input wait answers again at each repeat pulse
  // (no system value sets them: off).
  uint8_t DecideKeyRepeats = 0, CancelKeyRepeats = 0;
  uint8_t Esc = 0, EscPressed = 0;
  uint8_t HatTrusted = 1;  // the hat has been seen centred, so it is believed
  uint8_t WinKey = 0, WinKeyPressed = 0;
  DxPadState PadState;
  DxPadXInputState XInputState;
  uint8_t ForcedEnter = 0;  // confirms an open text field
  int32_t HatRaw = -1, HatLastStraight = -1, HatResolved = -1;
  int32_t StickX = 0, StickY = 0, RightStickX = 0, RightStickY = 0;  // -1000 to 1000, up negative
  int32_t LeftTrigger = 0, RightTrigger = 0;                         // 0 to 1000; -1 none
  int32_t AxisZ = 0, AxisRx = 0, AxisRy = 0, AxisRz = 0;
  uint8_t PrevDecide = 0, PrevCancel = 0, PrevSub = 0, PrevTrigger = 0;
  uint8_t PrevMouseLeft = 0, PrevMouseRight = 0, PrevMouseMiddle = 0;
  uint32_t PrevPadBits = 0;
  int32_t PrevDir4 = 0, PrevDir8 = 0, PrevVertical = 0, PrevHorizontal = 0;
  uint8_t PrevUp = 0, PrevDown = 0, PrevLeft = 0, PrevRight = 0;
  // Consecutive polls held (0 when not held).
  int32_t KeyHoldFrames[DX_KEY_COUNT] = {};
  int32_t DecideHold = 0, CancelHold = 0, SubHold = 0;
  int32_t MouseLeftHold = 0, MouseRightHold = 0, MouseMiddleHold = 0;
  int32_t PadButtonHold[20] = {};
  int32_t Dir4Hold = 0, Dir8Hold = 0, VerticalHold = 0, HorizontalHold = 0;
  int32_t UpHold = 0, DownHold = 0, LeftHold = 0, RightHold = 0;

  // The system values of the mouse that the game reads and writes (display/system values).
  int32_t mouseStateValue = 0;
  uint8_t mouseVisibleOption = 1;  // passed to DxSetMouseVisible after display changes

  // What the poll remembers from poll to poll for its own edges.
  struct PollMemory {
    uint8_t decideRaw = 0, cancelRaw = 0, subRaw = 0, triggerRaw = 0;
    uint8_t esc = 0, ctrl = 0, shift = 0, screenshot = 0, enter = 0, winKey = 0;
    uint8_t activeLast = 0, activeBeforeLast = 0;  // the window was active one and two polls ago
    uint8_t firstPollDone = 0;
    uint8_t modalMouseLeft = 0, modalMouseRight = 0;  // the buttons a modal screen saw during playback
    int32_t directionRepeatCounter = 0;  // polls since Dir8 last changed
  } poll;

  InputStateRecord();
  // The start state: everything 0 except every switch on, the hat trusted and unknown, and
  // no forced position or wheel.
  void Reset();
  // Believes the pad's hat again unless it is off centre right now (a pad whose hat never
  // reads centred would otherwise walk the player). The map scene calls it when it starts.
  void RedetectPad();
  // Drops every forced press (the end of each poll does it).
  void ClearForcedInput();
};
extern InputStateRecord InputState;

// Where the game screen is shown: scaled onto a monitor of monitorWidth x monitorHeight
// (the display's scaled full screen, Display::ShownOn) or at its own size.
struct ScreenOnMonitor {
  bool scaled = false;
  int monitorWidth = -1;
  int monitorHeight = -1;
};
// A point on an mw x mh monitor as a point of the w x h game screen drawn on it with its
// shape kept and centred (outside the screen over a bar).
void MonitorPointToGame(int w, int h, int mw, int mh, int* x, int* y);
// The pointer in game-screen pixels: the kit's position, mapped from the monitor while the
// game is shown scaled on one.
void ReadMousePoint(const ScreenOnMonitor& shown, int* x, int* y);

// One poll of keyboard, mouse and pads into InputState (the mouse as the screen is shown);
// also runs the debug window's events.
void PollInput(const ScreenOnMonitor& shown = {});
// The modal screens' view of one poll (the display registers it as their key poll). While a
// replay plays it reads the player's own keys and plays no frame of the replay.
ModalKeys PollModalScreenKeys(const ScreenOnMonitor& shown);

// The runtime screen record and the screen globals set by the start-up routine.
// Other subsystems fill in more of it as they land.
#pragma once

#include "display/system_slots.h"
#include "text/window_requests.h"

extern int SceneNumber;  // 0 title, 1 map, -1 the game is ending

struct ScreenRecord {
  bool reloadPending = false;   // a reset, reload or load waits for the scene loop
  int resetRequested = 0;       // F12 from a modal screen: carried out by the scene loop
  int reloadRequested = 0;      // the test-play reload (F11) from a modal screen: carried out by the scene loop
  int reloadCharacterGraphics = 0;  // character sprites reload their graphics
  int modalDepth = 0;           // modal screens (error box, debug pages, notices) now open
  // The transfer request: the map scene moves the player to this map and position (half
  // tiles) at its next transfer point.
  bool transferPending = false;
  int transferMapId = 0;
  int transferX = 0;
  int transferY = 0;
  int transferDirection = 0;    // 0 keeps the player's facing
  ScreenSystemFields sys;       // values that the system variables and strings reach
  // The message and choice windows' requests (text/window_requests.h).
  MessageRequest message;
  ChoiceRequest choice;
  // Games made with data of version 202 or older keep the text layout of their time:
  // oldTextLayout 1 spaces lines at the unscaled factor; oldTextMode -1 marks such data.
  int oldTextLayout = 0;
  int oldTextMode = 0;
};
extern ScreenRecord Screen;
// Sets the old-text flags from the game-data version (start-up, after the data is read,
// and every reset of the record).
void ApplyOldTextFlags();

// The mask layer's state as far as others need it.
struct ScreenMaskState {
  int screenCreated = 0;        // 1 once the mask screen exists; the error box switches mask use off
};
extern ScreenMaskState ScreenMask;

extern int ScreenWidth;    // the game screen's working size in pixels
extern int ScreenHeight;
extern int ScreenScale;    // integer pixel scale
extern int FrameStep;      // game frames one update advances (1, or more when frames are skipped)
extern int DesktopWidth;

// Shows the frame drawn so far. The display registers its own presenting routine (scaled
// full screen and so on); until then the kit's present is used.
using PresentFn = void (*)();
void SetPresentHandler(PresentFn fn);
void PresentFrame();

// ---- Modal screens --------------------------------------------------------------------
// A modal screen runs its own loop (pump, poll, 16 ms wait) until a key ends it. Function
// keys work inside it, but a reset (F12) or reload (F11) is only recorded in
// Screen.resetRequested / Screen.reloadRequested and carried out by the scene loop, never
// under a running command or draw.
//
// The function-key handler the modal rounds call (the function keys register it). While
// Screen.modalDepth is above 0 it must leave the test-play reload (F11) and the reset (F12)
// to RecordModalResetOrReload; the full-screen toggle of F11 it makes itself.
using FunctionKeysFn = void (*)();
void SetModalFunctionKeysHandler(FunctionKeysFn fn);
// Records F12 / F11 pressed in this poll as requests, under the conditions the function
// keys have for them: the reset when "Game.ini" (F12Reset) and the game allow it, the
// reload in test play without Shift. True when one was recorded.
bool RecordModalResetOrReload();
// Calls the registered function-key handler, if any.
void CallModalFunctionKeys();
// The window closed during a modal screen: the game ends in order.
void EndGameFromModal();
// True while a reset, reload or load is pending or requested.
bool ResetOrReloadPending();

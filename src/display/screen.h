// The runtime screen record: the screen transitions and the two screen buffers, the tone
// and the flash, the map effects, the screen captures, the values the system variables reach, the old-text flags. The screen's size and scale are
// in gamedata/screen_size.h, presenting a frame in display/present.h, the modal screens'
// share in display/modal_screen.h.
#pragma once

#include <cstdint>
#include <string>

#include "display/map_effects.h"
#include "display/screen_captures.h"
#include "display/screen_tone.h"
#include "foundation/save_sync.h"

// Fields of the screen record that system values read and write.
struct ScreenSystemFields {
  int panoramaByName = 0;         // set by system string 30
  int fogByName = 0;              // set by system string 31
  int timeSource = 0;             // 0 local time, 1 universal time (system variable 75)
  int timeOffsetSeconds = 0;      // added to the clock (system variable 83)
  int cursorLockOption = 0;       // nonzero when F9 may lock the cursor (69)
  int cursorLockState = 0;        // 0 or 1 (70)
  int downloadValue = 0;          // system variable 51
};

// The transition the events chose (the transition command), kept with the saved game: an
// applying load chooses it again.
struct TransitionChoice {
  int32_t imageNumber = -1;  // -1 a plain fade, else the rule image's list number
  int32_t frames = 20;
  uint8_t byImage = 0;       // the flag given with the choice

  // Reads or writes the choice in a save body.
  void Sync(SaveSync& s);
};

// The transition command's frame operand: 0..65535.
int32_t ClampTransition(int64_t v);

struct ScreenRecord {
  ScreenSystemFields sys;       // values that the system variables and strings reach
  // Games made with data of version 202 or older keep the text layout of their time:
  // oldTextLayout 1 spaces lines at the unscaled factor; oldTextMode -1 marks such data.
  int oldTextLayout = 0;
  int oldTextMode = 0;

  // ---- Screen transitions and the two screen buffers (display/screen_transition.cpp) ----
  // The transition chosen by command 160: a plain fade, or a rule image along whose
  // brightness the old screen gives way. The old screen is kept in PreviousScreenImage.
  std::string TransitionImagePath;     // the chosen rule image's path; "" a plain fade
  uint8_t TransitionPrepared = 0;      // the screen was kept for the next transition
  uint8_t TransitionFlag = 0;          // the flag given with command 160
  uint8_t TransitionPlainFade = 1;
  uint8_t TransitionRunning = 0;
  uint8_t TransitionStartPending = 0;  // a transition starts with the next drawn frame
  int32_t TransitionCounter = 20;      // frames of the running transition, counted down
  int32_t TransitionFrames = 20;       // frames chosen by command 160
  int32_t TransitionRuleImage = 0;     // the chosen rule image; 0 none
  int32_t ActivePlainFade = -1;        // not 0: the running transition is a plain fade
  int32_t ActiveRuleImage = -1;        // the running transition's rule image
  int32_t TransitionFramesLeft = -1;
  int32_t TransitionFramesTotal = -1;
  int32_t PreviousScreenImage = 0;     // the screen the transition starts from
  int32_t FrozenScreenImage = 0;       // the screen kept while the screen is frozen
  int32_t MouseClipOption = 1;         // confine the mouse to the window (0 or 1)
  int32_t MouseClipAllowed = 0;        // the window state allows it (the function keys set it)
  TransitionChoice chosenTransition;   // saved with the game
  ScreenTone tone;                     // the tone and the flash, saved with the game
  MapEffects mapEffects;               // saved with the game
  ScreenCaptures captures;             // never saved; a reset keeps the kit handles
  uint8_t ScreenUpdatesOn = 1;         // 0 while the freeze command keeps the map's image; a load unfreezes

  // (Re)creates the two screen-sized buffers, at a whole multiple of the pixel scale.
  void CreateBuffers();
  // Closes the buffers and the rule images (the end of the program).
  void ReleaseBuffers();
  // Chooses the transition: imageNumber >= 0 a rule image of the system database's list,
  // -2 loads the chosen path again (after a load; nothing else changes), another negative
  // number a plain fade. Answers 1 when a rule image was asked for and loaded, else 0.
  int SetTransition(int imageNumber, int frames, bool flag);
  // The transition command: records the choice, then sets it.
  void ChooseTransition(int imageNumber, int frames, bool flag);
  // After an applying load: the saved choice set again (its rule image loaded anew).
  void RestoreChosenTransition();
  // Keeps the screen drawn so far as the old screen (the prepare command).
  void PrepareTransition();
  // Starts the chosen transition from the kept screen (preparing first when needed).
  void StartTransition();
  // The start command: prepares when that was not done; false while a transition runs
  // (the caller tries again next frame), else starts it.
  bool ExecuteTransition();
  // True while a transition covers the map: a repeated transition's first pass, in which
  // the old screen gives way to a blank screen before the new one is kept and shown.
  bool CoversMap() const { return TransitionRunning != 0 && TransitionStartPending != 0; }
  // One map-scene update: the running transition's counters by FrameStep.
  void UpdateTransition();
  // Once per drawn frame, after everything else: the old screen over the new one.
  void DrawTransition();
  // Confines the mouse to the window when the option and the window allow it; -1 keeps
  // the option, another value sets it (clamped to 0..1). Answers the kit's result.
  int ClipMouse(int option);
};
extern ScreenRecord Screen;
// Sets the old-text flags from the game-data version (start-up, after the data is read,
// and every reset of the record).
void ApplyOldTextFlags();

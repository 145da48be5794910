// Waiting for the screen's transitions and the move-location command (see the header).
#include "display/event_screen_seams.h"

#include "display/screen.h"
#include "platform/dx.h"


// The events wait while a transition runs that was chosen with its wait flag, or that runs
// once more after it ends.
bool TransitionHoldsEvents() {
  return Screen.TransitionRunning != 0 && (Screen.TransitionFlag != 0 || Screen.TransitionStartPending != 0);
}
void SetMapDrawingFrozen(bool frozen) {
  // The screen drawn so far is kept and shown instead of the map until the unfreeze.
  if (frozen && DxIsInitialized()) {
    if (Screen.FrozenScreenImage <= 0) Screen.CreateBuffers();
    if (Screen.FrozenScreenImage > 0) DxCopyScreenToImage(Screen.FrozenScreenImage);
  }
  Screen.ScreenUpdatesOn = frozen ? 0 : 1;
}
bool MapDrawingFrozen() { return Screen.ScreenUpdatesOn == 0; }

// The function keys that act on the running game: once per scene pass (the scene loop)
// and in the key waits of the modal screens. The keys are tested in one fixed order and
// each acts when just pressed, so several can act in one call:
//
//   F2 copy of the shown text, F3 debug window, F4 window size step, F5 quality,
//   F8 title information, F7 picture page, F9 cursor lock then variable page,
//   F11 full screen (in test play: Shift+F11; F11 alone reloads the data files),
//   F12 reset to the title, the Windows key's scale repair, screenshots.
//
// Inside a modal screen (SceneRequests.modalDepth above 0, or the modal call) the reset and
// the reload only become requests for the scene loop (RecordModalResetOrReload); the scene
// loop then runs the same routines as a direct press (scene/reset_reload.h). The modal
// screens take them from the scene: the error box's key wait as the scene registers it
// (scene_hooks.cpp), the screenshot notice and the debug pages here in the scene.
#pragma once

void ApplyFunctionKeys(bool modal);

// Only the rows of F11 and F12: what the screenshot notice's wait acts on while one of
// them is held. Always modal: a reset or reload becomes a request.
void ApplyResetAndFullScreenKeys();

// The two window changes of F4 and F11, also used by the tests.
void StepWindowSize();
void ToggleFullScreen();
// The window scale at which the game screen fits the monitor (never above 1.0); 1.0 when
// no monitor size is known.
double FittingWindowScale();

// What the window title shows: the plain title or the frame-rate line. F8 steps it, a load
// and the screenshot notice ask for the title to be built again; the information overlay
// (scene/info_overlay.h) shows it and turns the two requests below into 0 or 1 at its next
// drawn frame. Kept over the return to the title, like the rest of the overlay.
#pragma once

constexpr int kInfoModeRebuildTitle = -10;  // the plain title, built again
constexpr int kInfoModeRateLine = -11;      // the frame-rate line

// 0 the plain title, 1 the frame-rate line, or one of the two requests above.
int InfoMode();
void SetInfoMode(int mode);

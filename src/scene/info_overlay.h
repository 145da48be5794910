// What the player and the game author see of the engine's own state: the window title
// (the game's title with the key hints, or a frame-rate line), a notice in the title after
// the window scale changed, the play time of a replay in the corner, and in test play,
// while F8 is held, the debug data panel. info_overlay::Draw does all of it once per drawn
// frame; the window title is set only when its text is due to change. It reads the scene's
// frame times, the map's number and the interpreters' chains where they are kept.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "display/title_info_mode.h"

// Everything the overlay keeps from one drawn frame to the next (the title's mode it
// shows is the display's, display/title_info_mode.h). Ticks are 64-bit, so the second and
// the notice's deadline never wrap.
struct InfoOverlayRecord {
  int countedThisPass = 0;       // set to 0 by the scene loop before each poll
  int openSecondCount = 0;       // drawn frames of the open second
  int lastSecondCount = 0;       // drawn frames of the last whole second
  int64_t secondStartMs = -1;    // -1 until the first call
  int lastShownInfoMode = 0;
  int lastShownDrawn = -1, lastShownInternal = -1, lastShownQuality = -1;
  double lastScale = 0;
  int64_t noticeDeadlineMs = 0;
  int noticeSeconds = 0;
  std::array<int, 5> commandCounts{};
  int commandCountIndex = 0;
};

namespace info_overlay {
// Once per drawn frame, at the end of its drawing, before it is presented (the map scene's
// DrawInfoOverlay seam).
void Draw();
// Once per scene pass, before the input poll: the next drawn frame is counted anew (the
// ResetInfoOverlayCount seam).
void ResetCount();
}  // namespace info_overlay

// The update-time text of the frame-rate line: "<ms>.<tenth>ms" and a bar of at most 21
// marks (one per whole millisecond: "|" below 10, every third "■" up to 25, every fifth
// "★" beyond).
std::string FormatUpdateTime(const std::array<int64_t, 5>& updateUs);
// A replay's played frames as hours, minutes and seconds ("16:40:00").
std::string FormatReplayTime(int playedFrames);

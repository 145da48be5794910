// What the player and the game author see of the engine's own state: the window title
// (the game's title with the key hints, or a frame-rate line), a notice in the title after
// the window scale changed, the play time of a replay in the corner, and in test play,
// while F8 is held, the debug data panel. info_overlay::Draw does all of it once per drawn
// frame; the window title is set only when its text is due to change.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kInfoModeRebuildTitle = -10;  // the plain title, built again
constexpr int kInfoModeRateLine = -11;      // the frame-rate line

// Everything the overlay keeps from one drawn frame to the next. Ticks are 64-bit, so
// the second and the notice's deadline never wrap.
struct InfoOverlayRecord {
  // What the title shows: 0 the plain title, 1 the frame-rate line; the two requests
  // above are turned into one of them by the next drawn frame.
  int InfoMode = kInfoModeRebuildTitle;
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
// The title's mode (InfoOverlayRecord::InfoMode): F8 steps it, a load and the screenshot
// notice ask for the title to be built again.
int InfoMode();
void SetInfoMode(int mode);

// What the overlay reads from the floors above the display; each owner registers its part
// (the scene its frame times, the map its number, the interpreters their chains). A part
// left nullptr reads as nothing.
struct EventChainStep {
  int32_t mapEventId = -1;     // -1: not a map event
  int32_t commonEventId = -1;  // -1: not a common event
  int32_t line = 0;            // the line shown (one back while it waits on a called event)
};
struct ParallelCommonStep {
  int32_t commonEventId = 0;
  int32_t line = 0;
};
struct InfoOverlayHookSet {
  // The update times of the last five scene passes (newest first) and the drawing time of
  // the last drawn frame, in microseconds.
  void (*frameTimes)(std::array<int64_t, 5>* updateUs, int64_t* drawUs) = nullptr;
  int (*currentMap)() = nullptr;
  std::vector<ParallelCommonStep> (*parallelCommons)() = nullptr;
  // The root interpreter's chain from the root down, empty while it runs nothing.
  std::vector<EventChainStep> (*runningChain)() = nullptr;
};
extern InfoOverlayHookSet InfoOverlayHooks;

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

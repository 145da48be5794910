// The interpreters' share of a map-scene frame, in their order: the map update (page
// refresh; the map's parallel events run there), the root, then the parallel common events.
#pragma once

// Starts the frame's counters and runs every interpreter once.
void RunEventFrame();
// Start-up: the root reset as root (once the common events are read), the parallel common
// events built, and FrameUnit from the game's frame rate.
void StartEventInterpreters(int framesPerSecond);

// The two screen captures that pictures show (the map as drawn, the whole screen) and the
// screen-sized draw target of the map effects: the screen record's (`Screen.captures`,
// display/screen.h), never saved. Their taking is in display/screen_sound_effects.h.
#pragma once

#include <cstdint>

// The kit handles of the two screen captures and the screen-sized draw target. Never
// copied: a copy or an assignment leaves the target's own handles as they are (a new
// record holds -1). The owner deletes the capture soft images.
struct ScreenCaptureHandles {
  int32_t MapCaptureSoftImage = -1;
  int32_t ScreenCaptureSoftImage = -1;
  int32_t MapCaptureImage = -1;
  int32_t ScreenCaptureImage = -1;
  int32_t ScreenGraph = -1;

  ScreenCaptureHandles() = default;
  ScreenCaptureHandles(const ScreenCaptureHandles&) {}
  ScreenCaptureHandles& operator=(const ScreenCaptureHandles&) { return *this; }
  ~ScreenCaptureHandles();
};

struct ScreenCaptures {
  int32_t MapCaptureRequested = 0;  // a picture shows the capture and wants it fresh
  int32_t ScreenCaptureRequested = 0;
  int32_t MapCapturedThisFrame = 0;
  int32_t ScreenCapturedThisFrame = 0;
  ScreenCaptureHandles handles;

  // A picture shows a capture and wants it fresh.
  void RequestMapCapture() { MapCaptureRequested = 1; }
  void RequestScreenCapture() { ScreenCaptureRequested = 1; }
  // The map capture just taken is wanted fresh again when the frame next captures.
  void RetakeMapCapture() {
    MapCaptureRequested = 1;
    MapCapturedThisFrame = 0;
  }
  // The screen-sized draw target of the map effects, made once when the kit runs.
  void EnsureScreenGraph();
  // The start of a map-scene update: nothing is captured in this frame yet.
  void NewFrame() { MapCapturedThisFrame = ScreenCapturedThisFrame = 0; }
};

/*
 * Eases the tone from its start to its target as its frames left count down, counts the flash
 * down, and passes every field through SaveSync in a fixed order; the clamps bound command
 * operands.
 */
#include "display/screen_tone.h"

#include <algorithm>

void ScreenTone::StartTone(const ToneRgb& target, int16_t frames) {
  ToneStart = ToneCurrent;
  ToneTarget = target;
  ToneFramesTotal = ToneFramesLeft = frames;
}

void ScreenTone::StartFlash(const ToneRgb& colour, int16_t frames) {
  FlashColour = colour;
  FlashFramesTotal = FlashFramesLeft = frames;
}

void ScreenTone::Update(int step) {
  if (ToneFramesLeft >= 0) {
    const int a = ToneFramesLeft;
    const int t = std::max<int>(ToneFramesTotal, 1);
    // Each channel is the target plus the start's share scaled by left over total: start 0, target
    // 100, total 10, left 4 gives 100 + 4*(0-100)/10 = 60.
    for (size_t i = 0; i < 3; ++i)
      ToneCurrent[i] = static_cast<int16_t>(ToneTarget[i] + a * (ToneStart[i] - ToneTarget[i]) / t);
    // The pass at 0 sets the tone exactly to its target, then -1 stops later passes.
    ToneFramesLeft = static_cast<int16_t>(a == 0 ? -1 : std::max(a - step, 0));
  }
  if (FlashFramesLeft > 0) FlashFramesLeft = static_cast<int16_t>(std::max(FlashFramesLeft - step, -32768));
}

void ScreenTone::Sync(SaveSync& s) {
  for (ToneRgb* rgb : {&ToneCurrent, &ToneTarget, &ToneStart})
    for (int16_t& c : *rgb) s.Field(c);
  s.Fields(ToneFramesLeft, ToneFramesTotal);
  for (int16_t& c : FlashColour) s.Field(c);
  s.Fields(FlashFramesLeft, FlashFramesTotal);
}

int16_t ClampTone(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -255, 255)); }
int16_t ClampFlash(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, 0, 510)); }
int16_t ClampFrames(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, 0, 32766)); }

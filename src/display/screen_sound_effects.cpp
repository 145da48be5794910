// The screen tone, the flash, the effect timers and the two screen captures, frame by frame.
#include "display/screen_sound_effects.h"

#include <algorithm>

#include "gamedata/frame_state.h"
#include "gamedata/screen_size.h"
#include "platform/dx.h"

void UpdateScreenSoundEffects(ScreenTone& tone, MapEffects& effects, ScreenCaptures& captures) {
  // FrameStep is floored at 1 so the tone advances at least one frame per update.
  tone.Update(std::max(FrameStep, 1));
  effects.UpdateTimers();
  captures.NewFrame();
}

void ApplyScreenSoundTone(const ScreenTone& r, bool additive, bool reset, int* tintOut) {
  if (reset) {
    DxSetDrawTint(255, 255, 255);
    return;
  }
  if (additive) {
    DxSetBlendMode(2, 255);
    DxSetDrawTint(255, 255, 255);
    // Additive mode only brightens: with no positive channel nothing is drawn, though the blend
    // stays additive and the tint white.
    if (std::none_of(r.ToneCurrent.begin(), r.ToneCurrent.end(), [](int16_t c) { return c > 0; })) return;
    auto part = [](int16_t c) { return std::clamp<int>(c, 0, 255); };
    // Negative channels clamp to 0, so a tone of (80, -40, 300) adds (80, 0, 255).
    DxDrawRect(0, 0, ScreenWidth, ScreenHeight,
               DxPackColor(part(r.ToneCurrent[0]), part(r.ToneCurrent[1]), part(r.ToneCurrent[2])), 1);
    return;
  }
  // Subtractive mode only darkens: with every channel positive the tint is left as it was and
  // tintOut is not written.
  if (std::all_of(r.ToneCurrent.begin(), r.ToneCurrent.end(), [](int16_t c) { return c > 0; })) return;
  int tint[3];
  // A channel at or below 0 becomes 255 plus it, floored at 0; a positive one stays 255. E.g.
  // (-100, 50, -300) gives (155, 255, 0).
  for (size_t i = 0; i < 3; ++i) tint[i] = r.ToneCurrent[i] <= 0 ? std::max(r.ToneCurrent[i] + 255, 0) : 255;
  DxSetDrawTint(tint[0], tint[1], tint[2]);
  if (tintOut) std::copy(tint, tint + 3, tintOut);
}

void DrawScreenSoundFlash(const ScreenTone& r) {
  if (r.FlashFramesLeft <= 0) return;
  const int total = std::max<int>(r.FlashFramesTotal, 1);
  // Alpha fades with the frames left, e.g. 5 of 20 gives 5*255/20 = 63; a total below 1 counts as
  // 1.
  DxSetBlendMode(1, std::clamp(r.FlashFramesLeft * 255 / total, 0, 255));
  DxSetDrawTint(255, 255, 255);
  auto part = [](int16_t c) { return std::clamp<int>(c, 0, 255); };
  DxDrawRect(0, 0, ScreenWidth, ScreenHeight,
             DxPackColor(part(r.FlashColour[0]), part(r.FlashColour[1]), part(r.FlashColour[2])), 1);
  DxSetBlendMode(0, 255);
}

namespace {

// One capture: the soft image stays for later captures; the image is made anew.
int Capture(int32_t& soft, int32_t& image, int32_t& requested, int32_t& capturedNow) {
  // Captures only when no image exists yet, or when one was requested and not yet taken this
  // frame.
  if (!(image == -1 || (requested == 1 && capturedNow == 0))) return 0;
  if (!DxIsInitialized()) return 0;
  if (soft == -1) soft = DxCreateScreenSoftImage();
  if (soft == -1) return 0;
  DxCaptureScreenToSoftImage(soft);
  if (image != -1) DxCloseHandle(image);
  image = DxCreateImageFromSoftImage(soft);
  requested = 0;
  capturedNow = 1;
  return 1;
}

void Remake(int32_t soft, int32_t& image) {
  if (soft == -1) return;
  // The old image is closed first so a kit that still holds it does not leak it.
  if (image != -1) DxCloseHandle(image);
  image = DxCreateImageFromSoftImage(soft);
}

}  // namespace

int CaptureScreenSoundImage(ScreenCaptures& r, int kind) {
  switch (kind) {
    case 1:
      return Capture(r.handles.MapCaptureSoftImage, r.handles.MapCaptureImage, r.MapCaptureRequested,
                     r.MapCapturedThisFrame);
    case 2:
      return Capture(r.handles.ScreenCaptureSoftImage, r.handles.ScreenCaptureImage,
                     r.ScreenCaptureRequested, r.ScreenCapturedThisFrame);
    case 99:
      // Kind 99 rebuilds both images from their kept soft images; it always answers 0.
      if (!DxIsInitialized()) return 0;
      Remake(r.handles.MapCaptureSoftImage, r.handles.MapCaptureImage);
      Remake(r.handles.ScreenCaptureSoftImage, r.handles.ScreenCaptureImage);
      return 0;
    default:
      return 0;
  }
}

// The screen tone, the flash and the two screen captures, frame by frame.
#include <algorithm>

#include "display/game_screen_sound.h"
#include "display/screen.h"
#include "platform/dx.h"

// Advances the effects by one update of FrameStep frames, at least 1, and clears both capture
// marks so the next frame may capture again.
void Game_ScreenSound::UpdateEffects() {
  const int step = std::max(FrameStep, 1);
  if (ToneFramesLeft >= 0) {
    // The tone moves linearly from start to target: with start 0, target 100, total 10 and 5
    // frames left, the value is 100 + 5 * (0 - 100) / 10 = 50.
    const int a = ToneFramesLeft;
    const int t = std::max<int>(ToneFramesTotal, 1);
    for (size_t i = 0; i < 3; ++i)
      ToneCurrent[i] = static_cast<int16_t>(ToneTarget[i] + a * (ToneStart[i] - ToneTarget[i]) / t);
    // At 0 frames left the tone is final and the counter goes to -1, which skips this block from
    // then on; otherwise it drops by the step but not below 0, so the last pass lands exactly on
    // the target.
    ToneFramesLeft = static_cast<int16_t>(a == 0 ? -1 : std::max(a - step, 0));
  }
  // With a large step the counter may go below 0; the floor keeps the result within int16_t.
  if (FlashFramesLeft > 0) FlashFramesLeft = static_cast<int16_t>(std::max(FlashFramesLeft - step, -32768));
  // In effect mode 1 the four timer entries of channel 0 count down by one per update and stop at
  // 0.
  if (EffectMode == 1)
    for (size_t i : {4u, 5u, 10u, 11u}) EffectChannels[0][i] = std::max(EffectChannels[0][i] - 1, 0);
  ScreenCapturedThisFrame = 0;
  MapCapturedThisFrame = 0;
}

// Additive mode lights the screen with the positive tone parts; the other mode darkens through the
// draw tint by the negative parts; reset only restores the white tint.
void Game_ScreenSound::ApplyTone(bool additive, bool reset, int* tintOut) const {
  if (reset) {
    DxSetDrawTint(255, 255, 255);
    return;
  }
  if (additive) {
    DxSetBlendMode(2, 255);
    DxSetDrawTint(255, 255, 255);
    // With no positive part there is nothing to add, so the blend mode stays set but no rectangle
    // is drawn.
    if (std::none_of(ToneCurrent.begin(), ToneCurrent.end(), [](int16_t c) { return c > 0; })) return;
    auto part = [](int16_t c) { return std::clamp<int>(c, 0, 255); };
    DxDrawRect(0, 0, ScreenWidth, ScreenHeight,
               DxPackColor(part(ToneCurrent[0]), part(ToneCurrent[1]), part(ToneCurrent[2])), 1);
    return;
  }
  // When every part is positive nothing needs darkening, so the tint is left as it is and tintOut
  // is not written.
  if (std::all_of(ToneCurrent.begin(), ToneCurrent.end(), [](int16_t c) { return c > 0; })) return;
  int tint[3];
  // A part at or below 0 becomes 255 plus it, floored at 0: -100 gives 155 and -300 gives 0;
  // positive parts stay at 255.
  for (size_t i = 0; i < 3; ++i) tint[i] = ToneCurrent[i] <= 0 ? std::max(ToneCurrent[i] + 255, 0) : 255;
  DxSetDrawTint(tint[0], tint[1], tint[2]);
  if (tintOut) std::copy(tint, tint + 3, tintOut);
}

void Game_ScreenSound::DrawFlash() const {
  if (FlashFramesLeft <= 0) return;
  const int total = std::max<int>(FlashFramesTotal, 1);
  // The alpha fades with the frames left: 15 of 30 gives 15 * 255 / 30 = 127.
  DxSetBlendMode(1, std::clamp(FlashFramesLeft * 255 / total, 0, 255));
  DxSetDrawTint(255, 255, 255);
  auto part = [](int16_t c) { return std::clamp<int>(c, 0, 255); };
  DxDrawRect(0, 0, ScreenWidth, ScreenHeight,
             DxPackColor(part(FlashColour[0]), part(FlashColour[1]), part(FlashColour[2])), 1);
  DxSetBlendMode(0, 255);
}

namespace {

// One capture: the soft image stays for later captures; the image is made anew.
int Capture(int32_t& soft, int32_t& image, int32_t& requested, int32_t& capturedNow) {
  // Captures only when no image exists yet, or when a capture was requested and none was taken
  // this frame; a second request in the same frame waits.
  if (!(image == -1 || (requested == 1 && capturedNow == 0))) return 0;
  if (!DxIsInitialized()) return 0;
  // The soft image is created once and reused by later captures.
  if (soft == -1) soft = DxCreateScreenSoftImage();
  if (soft == -1) return 0;
  DxCaptureScreenToSoftImage(soft);
  // The previous image is closed before its handle is replaced.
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

int Game_ScreenSound::CaptureScreen(int kind) {
  switch (kind) {
    case 1:
      return Capture(captures.MapCaptureSoftImage, captures.MapCaptureImage, MapCaptureRequested,
                     MapCapturedThisFrame);
    case 2:
      return Capture(captures.ScreenCaptureSoftImage, captures.ScreenCaptureImage,
                     ScreenCaptureRequested, ScreenCapturedThisFrame);
    // Kind 99 makes both images again from their kept soft images without capturing anew, and
    // answers 0.
    case 99:
      if (!DxIsInitialized()) return 0;
      Remake(captures.MapCaptureSoftImage, captures.MapCaptureImage);
      Remake(captures.ScreenCaptureSoftImage, captures.ScreenCaptureImage);
      return 0;
    default:
      return 0;
  }
}

// Creates the screen-size render target once, and only after the graphics kit is initialized.
void Game_ScreenSound::EnsureScreenGraph() {
  if (captures.ScreenGraph == -1 && DxIsInitialized())
    captures.ScreenGraph = DxCreateRenderTarget(ScreenWidth, ScreenHeight, 0);
}

// The drawing, effects and properties of a picture as they stand until the picture drawing
// is built: drawing and measuring leave the last extent as it was, and of the effects only
// the reset of all effects (25) and the draw priority (28) act.
#include <cmath>

#include "display/picture.h"
#include "display/picture_list.h"

void Game_Picture::Draw(bool) {}

void Game_Picture::ApplyEffect(int32_t kind, int32_t value1, int32_t value2, int32_t value3, int32_t frames,
                               int32_t delay) {
  if (delay >= 1) {
    QueueOperation(delay, kOpEffectBase + kind, {value1, value2, value3, frames}, "", 1000);
    return;
  }
  if (kind == 25) {
    Game_Picture fresh;
    flashColour = flashFramesTotal = flashFramesLeft = 0;
    pulseFlashColour = pulseFlashFramesTotal = pulseFlashFramesLeft = 0;
    shiftColour = shiftColourFrom = fresh.shiftColour;
    shiftFramesTotal = shiftFramesLeft = 0;
    slideX = slideXFrom = slideY = slideYFrom = slideFramesTotal = slideFramesLeft = 0;
    shakeX = shakeY = shakeSwings = shakeHalfPeriod = shakeCounter = 0;
    pulseColour = pulsePeriod = pulsePhase = pulseShape = 0;
    zoomPulseX = zoomPulseY = zoomPulseCounter = zoomPulseHalfPeriod = zoomPulsePause = 0;
    patternInterval = 0;
  } else if (kind == 28) {
    drawPriority = value1;
    if (value1 != 0) PicturePriorityUsed = true;
    PictureDrawOrderDirty = true;
  }
}

int32_t Game_Picture::GetProperty(int32_t) const { return -1; }

// Drawing one picture, or only measuring it: placement, the draw state (mask, sampling,
// blend and opacity, tint), one pass in the picture's blend, a second additive pass when its
// colour brightens it, and the draw state put back. A bound picture's band draw only answers
// that its characters' sprites draw it.
#include <algorithm>
#include <cmath>

#include "display/screen.h"
#include "display/screen_mask.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "picture/picture.h"
#include "picture/picture_draw_kinds.h"
#include "picture/picture_placement.h"
#include "picture/picture_text_draw.h"
#include "platform/dx.h"
#include "sound_input/game_ini_settings.h"

namespace {

constexpr double kPi = 3.1415926535;

int KitBlendOfType(int32_t blendType) {
  switch (blendType) {
    case 1: return DX_BLEND_ADD;
    case 2: return DX_BLEND_SUB;
    case 3: return DX_BLEND_MUL;
    case 4: return DX_BLEND_INVERSE;
    case 5: return DX_BLEND_ADD_ALT;
    default: return DX_BLEND_ALPHA;
  }
}

// The cell a pattern draws: the pattern held to the cell count as unsigned numbers (a
// negative pattern draws the last cell); 0 draws nothing.
int32_t CellOfPattern(const Game_Picture& p) {
  const int32_t pattern = p.patternInterval > 0 ? p.patternCurrent : p.pattern;
  const uint32_t chosen = std::min(static_cast<uint32_t>(pattern), static_cast<uint32_t>(p.cellHandles.size()));
  if (chosen == 0) return 0;
  return p.cellHandles[chosen - 1];
}

// Puts the draw state back however the drawing ends.
class DrawStateGuard {
 public:
  explicit DrawStateGuard(bool nearest) : nearest_(nearest), sampling_(DxGetSampling()) {}
  ~DrawStateGuard() {
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxSetDrawTint(255, 255, 255);
    if (nearest_) DxSetSampling(sampling_);
  }
  DrawStateGuard(const DrawStateGuard&) = delete;
  DrawStateGuard& operator=(const DrawStateGuard&) = delete;

 private:
  bool nearest_;
  int sampling_;
};

}  // namespace

bool Game_Picture::Draw(bool draw) {
  if (erased || notReady) return false;
  // A bound picture is drawn by its characters' sprites, not by its band.
  if (draw && boundLayer != -1 && !drawingAttached) return spriteBound;
  if (framesTotal < 1) framesTotal = 1;
  const int32_t left = std::max(0, framesLeft);
  if (sourceKind == 1 && !isText && !isSized && capturePending == 1) {
    capturePending = 0;
    LoadSource(sourceName, divisionsX, divisionsY);
    if (hasCut) {
      width = std::min(width, cutWidth);
      height = std::min(height, cutHeight);
    }
    const auto pending = std::move(pendingFilters);
    pendingFilters.clear();
    for (const auto& entry : pending) ApplyFilter(entry);
  }

  PicturePlacement at = PlacePicture(*this);
  drawnLeft = at.extentLeft, drawnRight = at.extentRight;
  drawnTop = at.extentTop, drawnBottom = at.extentBottom;
  if (at.shape == PictureShape::kCorners)
    drawnCorners = {at.corners[0], at.corners[1], at.corners[3], at.corners[2]};
  if (scrollLinked) {
    wrapOffsetX = at.wrapX;
    wrapOffsetY = at.wrapY;
  }

  const bool imagePicture = !isText && !isSized;
  int32_t cell = 0;
  if (imagePicture) {
    cell = CellOfPattern(*this);
    if (cell == 0) return false;
  }
  const int32_t total = framesTotal;
  // While an erase runs the opacity drawn is the fading one: a start value left from an
  // earlier fade-in must not hide the picture for the erase's first frames.
  const bool fading = erasing && !erased;
  const int64_t shownOpacity = fading ? int64_t{at.opacity} * left / total
                                      : at.opacity + (static_cast<int64_t>(at.opacityFrom) - at.opacity) * left / total;
  if (shownOpacity < 1) return false;
  if (GameIni.SoftModeFlag == 1) {
    at.rectLeft = std::clamp(at.rectLeft, -20000.0, 20000.0);
    at.rectRight = std::clamp(at.rectRight, -20000.0, 20000.0);
    at.rectTop = std::clamp(at.rectTop, -16000.0, 16000.0);
    at.rectBottom = std::clamp(at.rectBottom, -16000.0, 16000.0);
  }
  if (imagePicture && at.shape == PictureShape::kAxisAligned) {
    const int32_t S = std::max(1, ScreenScale);
    if (std::min(at.rectLeft, at.rectRight) > ScreenWidth / S || std::min(at.rectTop, at.rectBottom) > ScreenHeight / S ||
        std::max(at.rectLeft, at.rectRight) < 0 || std::max(at.rectTop, at.rectBottom) < -10)
      return false;
  }
  if (!draw) return false;

  if (ScreenMask.MaskLayerCreated == 1) {
    if (maskUse == -1 || maskUse == 0) DxEnableMask(0);
    else if (maskUse == 1) DxEnableMask(1);
  }
  const DrawStateGuard restore(nearestSampling == 1);
  if (nearestSampling == 1) DxSetSampling(0);
  double param = at.opacity + (static_cast<double>(at.opacityFrom) - at.opacity) * left / total;
  if (fading) param = static_cast<double>(at.opacity) * left / total;
  const int32_t opacityParam = static_cast<int32_t>(std::clamp(param, -2147483647.0, 2147483647.0));
  DxSetBlendMode(KitBlendOfType(blendType), opacityParam);
  drawnOpacity = opacityParam;

  // Negative tone darkens pictures drawn below it as it darkens the map.
  std::array<int32_t, 3> factor{255, 255, 255};
  if (id < 0 && GameDataVersion >= 306)
    for (int c = 0; c < 3; ++c)
      if (Screen.tone.ToneCurrent[c] <= 0) factor[c] = 255 + Screen.tone.ToneCurrent[c];
  const std::array<int32_t, 3> to{colourR, colourG, colourB}, from{colourRFrom, colourGFrom, colourBFrom};
  std::array<int32_t, 3> shown{}, tint{};
  bool brightens = false;
  for (int c = 0; c < 3; ++c) {
    shown[c] = static_cast<int32_t>(to[c] + (static_cast<double>(from[c]) - to[c]) * left / total);
    const int64_t v = std::min<int64_t>(255, int64_t{shown[c]} + 255 + at.colourOffset[c]);
    tint[c] = static_cast<int32_t>(v * factor[c] / 255);
    brightens = brightens || int64_t{to[c]} + at.colourOffset[c] > 0 || int64_t{from[c]} + at.colourOffset[c] > 0;
  }
  DxSetDrawTint(tint[0], tint[1], tint[2]);

  auto pass = [&] {
    if (isText) {
      const double z = at.pivot.zoom / 100;
      DrawPictureText(*this, at.textOriginX, at.textOriginY, at.shownZoomX * 0.01 * z, at.shownZoomY * 0.01 * z,
                      at.shownAngle * kPi / 1800);
    } else if (isSized) {
      DrawPictureSized(*this, at);
    } else {
      DrawPictureImage(*this, at, cell);
    }
  };
  pass();
  if (brightens) {
    auto add = [&](int c) {
      return static_cast<int32_t>(std::clamp<int64_t>(int64_t{shown[c]} + at.colourOffset[c], 0, 2147483647));
    };
    DxSetDrawTint(add(0), add(1), add(2));
    DxSetBlendMode(DX_BLEND_ADD, opacityParam);
    pass();
  }
  return false;
}

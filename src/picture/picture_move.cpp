// Moving a picture to new targets over a number of frames, and erasing it.
#include <algorithm>
#include <cmath>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/system_links.h"
#include "messages/message_table.h"
#include "picture/picture.h"

namespace {

// Truncates toward zero: -2.7 becomes -2.
int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

// Pattern, opacity, blend type, zooms (only both together), angle and the colour word.
}  // namespace

void ApplyPictureLook(Game_Picture& p, const PictureMoveArgs& a) {
  if (a.pattern != kPictureKeep) p.pattern = a.pattern;
  if (a.opacity != kPictureKeep) p.opacity = a.opacity;
  if (a.blendType != 15) p.blendType = a.blendType;
  if (a.zoomX != kPictureKeep && a.zoomY != kPictureKeep) {
    p.zoomX = a.zoomX;
    p.zoomY = a.zoomY;
  }
  if (a.angle != kPictureKeep) p.angle = a.angle;
  // The colour word packs three percents, with red above bit 16, then green, then the low byte
  // blue. For example, 100*65536 + 50*256 + 25 gives 100, 50 and 25 percent.
  if ((a.colourWord & kColourWordKeep) == 0) {
    p.colourR = ColourShiftOfPercent(a.colourWord / 65536);
    p.colourG = ColourShiftOfPercent((a.colourWord % 65536) / 256);
    p.colourB = ColourShiftOfPercent(a.colourWord % 256);
  }
}

namespace {

void StartsFromTargets(Game_Picture& p) {
  // With no change running, the targets are what is shown, so they become the starts.
  p.xFrom = p.x;
  p.yFrom = p.y;
  p.patternFrom = p.pattern;
  p.opacityFrom = p.opacity;
  p.blendTypeFrom = p.blendType;
  p.angleFrom = p.angle;
  p.zoomXFrom = p.zoomX;
  p.zoomYFrom = p.zoomY;
  p.colourRFrom = p.colourR;
  p.colourGFrom = p.colourG;
  p.colourBFrom = p.colourB;
  p.cornerXFrom = p.cornerX;
  p.cornerYFrom = p.cornerY;
}

void ColourStartsShown(Game_Picture& p) {
  p.colourRFrom = p.ShownInt(p.colourR, p.colourRFrom);
  p.colourGFrom = p.ShownInt(p.colourG, p.colourGFrom);
  p.colourBFrom = p.ShownInt(p.colourB, p.colourBFrom);
}

}  // namespace

// A pattern beyond the cells is reported; answers false then.
bool PicturePatternFits(Game_Picture& p) {
  // Text pictures, sized pictures and pictures without cells always pass. With 4 cells, pattern 4
  // fits and pattern 5 is reported.
  if (p.isText || p.isSized || p.cellHandles.empty()) return true;
  const int32_t cells = static_cast<int32_t>(p.cellHandles.size());
  if (p.pattern <= cells) return true;
  ReportError(true,
              FormatMessageText(GetMessageText(L"ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)"),
                                p.id, p.pattern, cells),
              GetMessageText(L"※ディレイが設定されていた場合は、↓の位置とは異なります"),
              FormatProcessingLocation(false));
  return false;
}

// The four corners start where they are shown now (or at their targets when no change runs).
void CornerStartsForMove(Game_Picture& p, bool carryOpacity) {
  // While a change runs, each start becomes the value shown now. The angle is done inline: target
  // 900 from 0 with 3 of 10 frames left gives 900 + (-900*3/10) = 630.
  if (p.framesLeft > 0) {
    for (int i = 0; i < 4; ++i) {
      p.cornerXFrom[i] = p.ShownInt(Trunc(p.cornerX[i]), Trunc(p.cornerXFrom[i]));
      p.cornerYFrom[i] = p.ShownInt(Trunc(p.cornerY[i]), Trunc(p.cornerYFrom[i]));
    }
    p.zoomXFrom = p.ShownDouble(p.zoomX, p.zoomXFrom);
    p.zoomYFrom = p.ShownDouble(p.zoomY, p.zoomYFrom);
    p.angleFrom = p.angle + Trunc(static_cast<double>(p.angleFrom - p.angle) * p.framesLeft /
                                  std::max(1, p.framesTotal));
    // Opacity is carried only on request, and only under layout by screen.
    if (carryOpacity && SystemLayoutByScreen()) p.opacityFrom = p.ShownInt(p.opacity, p.opacityFrom);
    ColourStartsShown(p);
  } else {
    StartsFromTargets(p);
  }
  p.anchorFrom = p.anchor;
}

void Game_Picture::Move(const PictureMoveArgs& a, int32_t delay, bool relative) {
  if (delay >= 1) {
    QueueMove(delay, a, relative);
    return;
  }
  // framesLeft is stepped down by FrameStep, but not below -1, before the shown values are read.
  framesLeft = std::max(framesLeft - FrameStep, -1);
  if (!fourCorner) {
    if (framesLeft > 0) {
      xFrom = ShownInt(Trunc(x), Trunc(xFrom));
      yFrom = ShownInt(Trunc(y), Trunc(yFrom));
      angleFrom = ShownInt(angle, angleFrom);
      opacityFrom = ShownInt(opacity, opacityFrom);
      ColourStartsShown(*this);
      zoomXFrom = ShownDouble(zoomX, zoomXFrom);
      zoomYFrom = ShownDouble(zoomY, zoomYFrom);
    } else {
      StartsFromTargets(*this);
    }
    anchorFrom = anchor;
    // A relative move adds to the start: from x 100, a move of 20 lands at 120.
    x = a.x + (relative ? xFrom : 0);
    y = a.y + (relative ? yFrom : 0);
  } else {
    CornerStartsForMove(*this, true);
    // The start centre is the truncated average of the corners. An absolute move shifts every
    // corner so the centre lands on (a.x, a.y): a centre at 50 moved to 80 adds 30 to each corner.
    const int32_t cx = (Trunc(cornerXFrom[0]) + Trunc(cornerXFrom[1]) + Trunc(cornerXFrom[2]) +
                        Trunc(cornerXFrom[3])) / 4;
    const int32_t cy = (Trunc(cornerYFrom[0]) + Trunc(cornerYFrom[1]) + Trunc(cornerYFrom[2]) +
                        Trunc(cornerYFrom[3])) / 4;
    for (int i = 0; i < 4; ++i) {
      cornerX[i] = cornerXFrom[i] + (relative ? a.x : a.x - cx);
      cornerY[i] = cornerYFrom[i] + (relative ? a.y : a.y - cy);
    }
  }
  ApplyPictureLook(*this, a);
  if (isText) {
    // Text pictures take their size from their measured lines.
    int w = 0, h = 0;
    text.MeasureLines(w, h);
    width = w;
    height = h;
  }
  // When the pattern is out of range, the targets set above stay, but framesLeft and framesTotal
  // are not set to a.frames.
  if (!PicturePatternFits(*this)) return;
  framesLeft = framesTotal = a.frames;
}

void Game_Picture::Erase(int32_t frames, int32_t delay, int32_t colourWord) {
  if (delay >= 1) {
    // A delayed erase is queued with its frame count and colour word.
    QueueOperation(delay, kOpErase, {frames, colourWord}, "", 2);
    return;
  }
  // An erase already under way is not restarted.
  if (erasing) return;
  // Under layout by screen, a running change is frozen at its shown values so the erase starts
  // from there.
  if (SystemLayoutByScreen() && framesLeft > 0) {
    if (fourCorner) {
      for (int i = 0; i < 4; ++i) {
        cornerX[i] = ShownInt(Trunc(cornerX[i]), Trunc(cornerXFrom[i]));
        cornerY[i] = ShownInt(Trunc(cornerY[i]), Trunc(cornerYFrom[i]));
      }
    } else {
      x = ShownInt(Trunc(x), Trunc(xFrom));
      y = ShownInt(Trunc(y), Trunc(yFrom));
    }
    const double shownZoomX = ShownDouble(zoomX, zoomXFrom);
    const double shownZoomY = ShownDouble(zoomY, zoomYFrom);
    zoomX = shownZoomX;
    zoomY = shownZoomY;
    angle = ShownInt(angle, angleFrom);
    opacity = ShownInt(opacity, opacityFrom);
  }
  framesLeft = framesTotal = frames;
  // The colour starts become the current targets before any new colour target is set.
  colourRFrom = colourR;
  colourGFrom = colourG;
  colourBFrom = colourB;
  if ((colourWord & kColourWordKeep) == 0) {
    colourR = ColourShiftOfPercent(colourWord / 65536);
    colourG = ColourShiftOfPercent((colourWord % 65536) / 256);
    colourB = ColourShiftOfPercent(colourWord % 256);
  }
  erasing = true;
  // With zero or fewer frames the picture is erased at once: its images are given up and both
  // handles are zeroed.
  if (frames <= 0) {
    RestoreUnfilteredImage();
    ReleaseOwnImages();
    erased = true;
    imageHandle = previousImageHandle = 0;
    if (GameDataVersion > 329) {
      ApplyEffect(25, 0, 0, 0, 0, 0);
      drawPriority = 0;
    }
  }
}

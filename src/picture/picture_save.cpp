// The pictures' part of a save body, each picture and the list read and written by one
// routine (foundation/save_sync.h). Only target values are stored; doubles go as int32 truncated
// toward zero. Every read checks the bytes left first: a read that would pass the end sets
// the buffer's overrun flag and the picture's read stops there. A read into the
// live list makes each picture's image again: text measured, files loaded, images from XY
// arrays built anew from the loaded arrays.
#include <algorithm>
#include <cmath>
#include <limits>

#include "display/screen_mask.h"
#include "foundation/error_report.h"
#include "foundation/save_buffer.h"
#include "foundation/save_sync.h"
#include "foundation/text_encoding.h"
#include "gamedata/system_slots.h"
#include "picture/picture.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_list.h"

namespace {

constexpr size_t kMaxS16TextBytes = 32766;  // the int16 count holds the bytes and a zero

bool textCutReported = false;

// The text cut to what the int16 count can hold, at a UTF-8 character boundary.
std::string FitS16(const std::string& text) {
  if (text.size() <= kMaxS16TextBytes) return text;
  size_t end = kMaxS16TextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  if (!textCutReported) {
    textCutReported = true;
    ReportError(false, "[Picture] A picture text over 32766 bytes was saved cut short", "", "");
  }
  return text.substr(0, end);
}

// The picture's source: its text, or its file name. A read lays the text out anew.
void Source(SaveSync& s, Game_Picture& p) {
  std::string source = s.Writing() ? FitS16(p.isText ? p.text.SourceText : p.sourceName) : std::string();
  s.ShortText(source);
  if (s.Writing() || !s.Ok()) return;
  if (!SaveTextIsUtf8) source = CodePageToUtf8KeepingEscapes(source, DataLocaleName());
  if (p.isText) {
    p.text.SourceText = source;
    p.text.LaidOutSource.clear();  // the read text is laid out and revealed anew
  } else {
    p.sourceName = source;
  }
}

}  // namespace

void ResetPictureSaveReports() { textCutReported = false; }

namespace {

// The image of a picture read into the live list.
void RebuildImage(Game_Picture& p) {
  if (p.isText) {
    p.notReady = false;
    p.text.Speed = LiveSystemSlots.value[SystemSlots::kTextSpeed];
    int w = 0, h = 0;
    p.text.MeasureLines(w, h);
    p.width = p.widthFrom = w;
    p.height = p.heightFrom = h;
    return;
  }
  if (p.sourceName.empty()) return;
  // Divisions come from the file: held as a show holds them.
  if (p.divisionsX < 1 || p.divisionsY < 1 ||
      (!p.isSized && static_cast<int64_t>(p.divisionsX) * p.divisionsY >= 10000)) {
    p.notReady = true;
    return;
  }
  // An image from XY arrays is made again from the arrays the save holds (read before the
  // pictures); the load below turns the grids into the image.
  if (p.sourceName.rfind("<XY_IMAGE/A=", 0) == 0 || p.sourceName.rfind("<XYN_IMAGE/A=", 0) == 0)
    p.BuildXYImage(p.sourceName, p.sourceName.rfind("<XYN_IMAGE/", 0) == 0);
  if (p.isSized) {
    if (p.sourceName[0] == '<') {
      p.notReady = false;
      return;
    }
    const int32_t w = p.divisionsX, h = p.divisionsY;
    p.LoadSource(p.sourceName, 3, 3);
    if (p.imageHandle != 0) p.notReady = false;
    p.divisionsX = w;
    p.divisionsY = h;
    return;
  }
  p.LoadSource(p.sourceName, p.divisionsX, p.divisionsY);
  if (p.imageHandle != 0) {
    p.notReady = false;
    p.widthFrom = p.imageWidth / p.divisionsX;
    p.heightFrom = p.imageHeight / p.divisionsY;
  }
}

}  // namespace

// The filters applied (format 137 on), the mask, the source kind and the cut.
void Game_Picture::SyncFilters(SaveSync& s) {
  if (s.Reading()) {
    RestoreUnfilteredImage();
    appliedFilters.clear();
  }
  // Each filter takes at least its own count: more than the bytes left is an overrun.
  int32_t filterCount = static_cast<int32_t>(appliedFilters.size());
  if (!s.Count(filterCount, 4)) return;
  for (int32_t i = 0; i < filterCount; ++i) {
    std::vector<int32_t> filter = s.Writing() ? appliedFilters[static_cast<size_t>(i)] : std::vector<int32_t>();
    int32_t n = static_cast<int32_t>(filter.size());
    if (!s.Count(n, 4)) return;
    filter.resize(static_cast<size_t>(n));
    for (int32_t& v : filter) s.Field(v);
    if (s.Writing() || !s.Ok()) continue;
    if (filter.size() < 5) filter.resize(5, 0);
    appliedFilters.push_back(filter);
    if (imageHandle != 0 && imageHandle != -1) ApplyFilter(filter);
  }
  s.Fields(maskUse, sourceKind, hasCut, cutX, cutWidth, cutY, cutHeight);
  if (s.Reading() && s.Ok()) {
    if (hasCut) {
      width = widthFrom = std::min(cutWidth, width);
      height = heightFrom = std::min(cutHeight, height);
    }
    anchorFrom = anchor;
  }
}

// The effects that joined from format 105 to 135.
void Game_Picture::SyncEffects(SaveSync& s) {
  if (s.Since(105)) {
    s.Fields(shiftColour, shiftColourFrom, shiftFramesLeft, shiftFramesTotal);
    s.Fields(slideX, slideY, slideXFrom, slideYFrom, slideFramesLeft, slideFramesTotal);
    s.Fields(pivotX, pivotXFrom, pivotY, pivotYFrom, pivotFramesLeft, pivotFramesTotal, pivotZoom, pivotZoomFrom);
  }
  if (s.Since(107)) s.Field(scrollLinked);
  if (s.Since(114)) {
    s.Fields(tileEdges, fourCorner);
    for (double& v : cornerX) s.AsInt32(v);
    for (double& v : cornerY) s.AsInt32(v);
  }
  if (s.Since(115)) s.Fields(pulseColour, pulsePeriod, pulsePhase, pulseShape);
  if (s.Since(116)) s.Fields(zoomPulseX, zoomPulseY, zoomPulseCounter, zoomPulseHalfPeriod, zoomPulsePause);
  if (s.Since(117)) s.Fields(patternFirst, patternLast, patternCountdown, patternInterval, patternMode, patternCurrent);
  s.Fields(showLocation[1], showLocation[2], showLocation[3], moveLocation[1], moveLocation[2], moveLocation[3]);
  if (s.Since(118)) s.Fields(shapeKind, shapeParam, shapeFilled);
  if (s.Since(129)) {
    s.Fields(localOffsetX, localOffsetXFrom, localOffsetY, localOffsetYFrom, localOffsetFramesTotal,
             localOffsetFramesLeft);
    s.Fields(zoomFactorX, zoomFactorXFrom, zoomFactorY, zoomFactorYFrom, zoomFactorFramesTotal,
             zoomFactorFramesLeft);
    s.Fields(angleShift, angleShiftFrom, angleShiftFramesTotal, angleShiftFramesLeft);
    s.Field(nearestSampling);
    s.Fields(opacityShift, opacityShiftFrom, opacityShiftFramesTotal, opacityShiftFramesLeft);
  }
  if (s.Since(135)) {
    s.Fields(moviePosition, moviePlaying, movieLoop, movieVolume, movieSpeed);
    if (s.Reading()) movieApplyPending = 1;
  }
}

void Game_Picture::Sync(SaveSync& s, bool reload) {
  s.Fields(id, erasing, erased, anchor, isText, isSized);
  Source(s, *this);
  s.AsInt32(x);
  s.AsInt32(y);
  s.Fields(divisionsX, divisionsY);
  if (s.Reading() && s.Ok() && reload) RebuildImage(*this);
  s.Fields(pattern, opacity, blendType, framesLeft, framesTotal);
  s.AsInt32(zoomX);
  s.AsInt32(zoomY);
  s.Fields(angle, colourR, colourG, colourB, colourRFrom, colourGFrom, colourBFrom);
  SyncEffects(s);
  if (s.Since(137)) SyncFilters(s);
  if (s.Since(143)) {
    s.Field(drawPriority);
    if (s.Reading() && s.Ok() && drawPriority != 0) {
      PicturePriorityUsed = true;
      PictureDrawOrderDirty = true;
    }
  }
  if (s.Since(145)) s.Field(lineWidth);
  if (s.Writing() || !s.Ok()) return;
  if ((!isText && sourceName.empty()) || sourceKind == 1 || sourceKind == 2 || sourceKind > 3) {
    MarkPictureImageUse(sourceName, 0, id);
    RestoreUnfilteredImage();
    ReleaseOwnImages();
    erased = notReady = true;
    imageHandle = previousImageHandle = 0;
  }
}

bool Game_Picture::WriteToSave() const {
  SaveSync s = SaveSync::Writer();
  // Writing leaves every field as it is.
  const_cast<Game_Picture*>(this)->Sync(s, false);
  return true;
}

bool Game_Picture::ReadFromSave(bool reload) {
  SaveSync s = SaveSync::Reader();
  Sync(s, reload);
  return s.Ok();
}

// The pictures' section: the count (int16), each picture in list order, then the
// screen-mask log. A read answers false only when the count cannot be read or is negative;
// damage further on sets the overrun flag and the list keeps what was read.
bool Game_PictureList::Sync(SaveSync& s, ScreenMaskState& mask, bool reload) {
  int16_t count = static_cast<int16_t>(std::min<size_t>(pictures.size(), kMaxPictureCount));
  s.Field(count);
  if (s.Reading() && !SizeForRead(s, count)) return false;
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) pictures[i].Sync(s, reload);
  // A read into the live game replays the log.
  mask.Sync(s, reload);
  if (s.Reading()) TidyAfterRead(reload);
  return true;
}

bool Game_PictureList::SizeForRead(SaveSync& s, int16_t& count) {
  if (!s.Ok() || count < 0) return false;
  // Even the oldest layout takes over a hundred bytes a picture: a count beyond what the
  // bytes left could hold is damage, and no more records are made than could be read.
  constexpr size_t kLeastPictureBytes = 100;
  if (static_cast<size_t>(count) > SaveBuffer.Remaining() / kLeastPictureBytes) {
    s.Refuse();
    count = static_cast<int16_t>(SaveBuffer.Remaining() / kLeastPictureBytes);
  }
  pictures.resize(static_cast<size_t>(count));
  return true;
}

void Game_PictureList::TidyAfterRead(bool reload) {
  std::erase_if(pictures, [](const Game_Picture& p) { return p.erased; });
  // A damaged save may hold an ID twice or out of order: keep the list sorted and unique.
  std::stable_sort(pictures.begin(), pictures.end(),
                   [](const Game_Picture& a, const Game_Picture& b) { return a.id < b.id; });
  pictures.erase(std::unique(pictures.begin(), pictures.end(),
                             [](const Game_Picture& a, const Game_Picture& b) { return a.id == b.id; }),
                 pictures.end());
  RebuildIndex();
  if (reload) {
    PictureDrawOrderDirty = true;
    SortForDraw();
  }
}

bool Game_PictureList::ReadFromSave(bool reload) {
  SaveSync s = SaveSync::Reader();
  return Sync(s, ScreenMask, reload);
}

void Game_PictureList::WriteToSave() const {
  SaveSync s = SaveSync::Writer();
  // Writing leaves the list and the mask's log as they are.
  const_cast<Game_PictureList*>(this)->Sync(s, ScreenMask, false);
}

void WriteLivePicturesToSave() { GamePictures.WriteToSave(); }

void WriteEmptyPicturesToSave() {
  SaveSync s = SaveSync::Writer();
  Game_PictureList empty;
  ScreenMaskState noMask;
  empty.Sync(s, noMask, false);
}

void ReadPicturesFromSave(bool intoLive) {
  if (intoLive) {
    GamePictures.Clear(false);
    if (!GamePictures.ReadFromSave(true)) SaveBuffer.overrun = true;
    return;
  }
  // A snapshot keeps the section as bytes: the records are read to check and pass them.
  Game_PictureList walked;
  if (!walked.ReadFromSave(false)) SaveBuffer.overrun = true;
}

// One picture's part of a save body. Only target values are stored; doubles go as int32
// truncated toward zero. Every read checks the bytes left first: a read that would pass
// the end sets the buffer's overrun flag and the picture's read stops there. A read into the
// live list makes each picture's image again: text measured, files loaded, images from XY
// arrays built anew from the loaded arrays.
#include <algorithm>
#include <cmath>
#include <limits>

#include "display/screen_mask.h"
#include "foundation/error_report.h"
#include "foundation/save_buffer.h"
#include "foundation/text_encoding.h"
#include "gamedata/screen_sound.h"
#include "picture/picture.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_list.h"

namespace {

constexpr size_t kMaxS16TextBytes = 32766;  // the int16 count holds the bytes and a zero

int32_t ToInt32(double v) {
  if (!(v == v)) return 0;
  const double t = std::trunc(v);
  if (t >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (t <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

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

void WriteS16(const std::string& text) {
  const std::string fitted = FitS16(text);
  SaveBuffer.WriteInt16(static_cast<int16_t>(fitted.size() + 1));
  SaveBuffer.Write(fitted.data(), fitted.size());
  SaveBuffer.WriteUInt8(0);
}

bool ReadS16(std::string& out) {
  std::string bytes;
  if (!SaveBuffer.ReadShortString(bytes)) return false;
  out = SaveTextIsUtf8 ? bytes : CodePageToUtf8KeepingEscapes(bytes, DataLocaleName());
  return true;
}

bool Read8(bool& v) {
  uint8_t b = 0;
  if (!SaveBuffer.ReadUInt8(b)) return false;
  v = b != 0;
  return true;
}

bool ReadDoubleAsInt(double& v) {
  int32_t i = 0;
  if (!SaveBuffer.ReadInt32(i)) return false;
  v = i;
  return true;
}

bool ReadInts(std::initializer_list<int32_t*> fields) {
  for (int32_t* f : fields)
    if (!SaveBuffer.ReadInt32(*f)) return false;
  return true;
}

void WriteInts(std::initializer_list<int32_t> values) {
  for (int32_t v : values) SaveBuffer.WriteInt32(v);
}

}  // namespace

void ResetPictureSaveReports() { textCutReported = false; }

bool Game_Picture::WriteToSave() const {
  SaveBuffer.WriteInt32(id);
  SaveBuffer.WriteUInt8(erasing);
  SaveBuffer.WriteUInt8(erased);
  SaveBuffer.Write(&anchor, 2);
  SaveBuffer.WriteUInt8(isText);
  SaveBuffer.WriteUInt8(isSized);
  WriteS16(isText ? text.SourceText : sourceName);
  WriteInts({ToInt32(x), ToInt32(y), divisionsX, divisionsY, pattern, opacity, blendType, framesLeft,
             framesTotal, ToInt32(zoomX), ToInt32(zoomY), angle, colourR, colourG, colourB, colourRFrom,
             colourGFrom, colourBFrom});
  WriteInts({shiftColour, shiftColourFrom, shiftFramesLeft, shiftFramesTotal});
  WriteInts({slideX, slideY, slideXFrom, slideYFrom, slideFramesLeft, slideFramesTotal});
  WriteInts({pivotX, pivotXFrom, pivotY, pivotYFrom, pivotFramesLeft, pivotFramesTotal, pivotZoom, pivotZoomFrom});
  SaveBuffer.WriteUInt8(scrollLinked);
  SaveBuffer.WriteUInt8(tileEdges);
  SaveBuffer.WriteUInt8(fourCorner);
  for (double v : cornerX) SaveBuffer.WriteInt32(ToInt32(v));
  for (double v : cornerY) SaveBuffer.WriteInt32(ToInt32(v));
  WriteInts({pulseColour, pulsePeriod, pulsePhase, pulseShape});
  WriteInts({zoomPulseX, zoomPulseY, zoomPulseCounter, zoomPulseHalfPeriod, zoomPulsePause});
  WriteInts({patternFirst, patternLast, patternCountdown, patternInterval, patternMode, patternCurrent});
  WriteInts({showLocation[1], showLocation[2], showLocation[3], moveLocation[1], moveLocation[2], moveLocation[3]});
  WriteInts({shapeKind, shapeParam, shapeFilled});
  WriteInts({localOffsetX, localOffsetXFrom, localOffsetY, localOffsetYFrom, localOffsetFramesTotal,
             localOffsetFramesLeft});
  WriteInts({zoomFactorX, zoomFactorXFrom, zoomFactorY, zoomFactorYFrom, zoomFactorFramesTotal,
             zoomFactorFramesLeft});
  WriteInts({angleShift, angleShiftFrom, angleShiftFramesTotal, angleShiftFramesLeft});
  WriteInts({nearestSampling});
  WriteInts({opacityShift, opacityShiftFrom, opacityShiftFramesTotal, opacityShiftFramesLeft});
  WriteInts({moviePosition, moviePlaying, movieLoop, movieVolume, movieSpeed});
  SaveBuffer.WriteInt32(static_cast<int32_t>(appliedFilters.size()));
  for (const auto& filter : appliedFilters) {
    SaveBuffer.WriteInt32(static_cast<int32_t>(filter.size()));
    for (int32_t v : filter) SaveBuffer.WriteInt32(v);
  }
  WriteInts({maskUse, sourceKind});
  WriteInts({hasCut, cutX, cutWidth, cutY, cutHeight});
  WriteInts({drawPriority});
  WriteInts({lineWidth});
  return true;
}

namespace {

// The image of a picture read into the live list.
void RebuildImage(Game_Picture& p) {
  if (p.isText) {
    p.notReady = false;
    p.text.Speed = LiveScreenSound.systemSlots.value[11];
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

bool Game_Picture::ReadFromSave(bool reload) {
  const int format = static_cast<int16_t>(SaveFormatVersion);
  if (!SaveBuffer.ReadInt32(id)) return false;
  if (!Read8(erasing) || !Read8(erased)) return false;
  if (!SaveBuffer.Read(&anchor, 2)) return false;
  if (!Read8(isText) || !Read8(isSized)) return false;
  std::string source;
  if (!ReadS16(source)) return false;
  if (isText) {
    text.SourceText = source;
    text.LaidOutSource.clear();  // the read text is laid out and revealed anew
  } else {
    sourceName = source;
  }
  if (!ReadDoubleAsInt(x) || !ReadDoubleAsInt(y)) return false;
  if (!ReadInts({&divisionsX, &divisionsY})) return false;
  if (reload) RebuildImage(*this);
  if (!ReadInts({&pattern, &opacity, &blendType, &framesLeft, &framesTotal})) return false;
  if (!ReadDoubleAsInt(zoomX) || !ReadDoubleAsInt(zoomY)) return false;
  if (!ReadInts({&angle, &colourR, &colourG, &colourB, &colourRFrom, &colourGFrom, &colourBFrom})) return false;
  if (format >= 105) {
    if (!ReadInts({&shiftColour, &shiftColourFrom, &shiftFramesLeft, &shiftFramesTotal})) return false;
    if (!ReadInts({&slideX, &slideY, &slideXFrom, &slideYFrom, &slideFramesLeft, &slideFramesTotal})) return false;
    if (!ReadInts({&pivotX, &pivotXFrom, &pivotY, &pivotYFrom, &pivotFramesLeft, &pivotFramesTotal, &pivotZoom,
                   &pivotZoomFrom}))
      return false;
  }
  if (format >= 107 && !Read8(scrollLinked)) return false;
  if (format >= 114) {
    if (!Read8(tileEdges) || !Read8(fourCorner)) return false;
    for (double& v : cornerX)
      if (!ReadDoubleAsInt(v)) return false;
    for (double& v : cornerY)
      if (!ReadDoubleAsInt(v)) return false;
  }
  if (format >= 115 && !ReadInts({&pulseColour, &pulsePeriod, &pulsePhase, &pulseShape})) return false;
  if (format >= 116 &&
      !ReadInts({&zoomPulseX, &zoomPulseY, &zoomPulseCounter, &zoomPulseHalfPeriod, &zoomPulsePause}))
    return false;
  if (format >= 117 && !ReadInts({&patternFirst, &patternLast, &patternCountdown, &patternInterval,
                                  &patternMode, &patternCurrent}))
    return false;
  if (!ReadInts({&showLocation[1], &showLocation[2], &showLocation[3], &moveLocation[1], &moveLocation[2],
                 &moveLocation[3]}))
    return false;
  if (format >= 118 && !ReadInts({&shapeKind, &shapeParam, &shapeFilled})) return false;
  if (format >= 129) {
    if (!ReadInts({&localOffsetX, &localOffsetXFrom, &localOffsetY, &localOffsetYFrom, &localOffsetFramesTotal,
                   &localOffsetFramesLeft}))
      return false;
    if (!ReadInts({&zoomFactorX, &zoomFactorXFrom, &zoomFactorY, &zoomFactorYFrom, &zoomFactorFramesTotal,
                   &zoomFactorFramesLeft}))
      return false;
    if (!ReadInts({&angleShift, &angleShiftFrom, &angleShiftFramesTotal, &angleShiftFramesLeft})) return false;
    if (!ReadInts({&nearestSampling})) return false;
    if (!ReadInts({&opacityShift, &opacityShiftFrom, &opacityShiftFramesTotal, &opacityShiftFramesLeft}))
      return false;
  }
  if (format >= 135) {
    if (!ReadInts({&moviePosition, &moviePlaying, &movieLoop, &movieVolume, &movieSpeed})) return false;
    movieApplyPending = 1;
  }
  if (format >= 137) {
    RestoreUnfilteredImage();
    appliedFilters.clear();
    int32_t filterCount = 0;
    if (!SaveBuffer.ReadInt32(filterCount)) return false;
    // Each filter takes at least its own count: more than the bytes left is an overrun.
    if (filterCount < 0 || static_cast<size_t>(filterCount) > SaveBuffer.Remaining() / 4) {
      SaveBuffer.overrun = true;
      return false;
    }
    for (int32_t i = 0; i < filterCount; ++i) {
      int32_t n = 0;
      if (!SaveBuffer.ReadInt32(n)) return false;
      if (n < 0 || static_cast<size_t>(n) > SaveBuffer.Remaining() / 4) {
        SaveBuffer.overrun = true;
        return false;
      }
      std::vector<int32_t> filter(static_cast<size_t>(n));
      for (int32_t& v : filter)
        if (!SaveBuffer.ReadInt32(v)) return false;
      if (filter.size() < 5) filter.resize(5, 0);
      appliedFilters.push_back(filter);
      if (imageHandle != 0 && imageHandle != -1) ApplyFilter(filter);
    }
    if (!ReadInts({&maskUse, &sourceKind})) return false;
    if (!ReadInts({&hasCut, &cutX, &cutWidth, &cutY, &cutHeight})) return false;
    if (hasCut) {
      width = widthFrom = std::min(cutWidth, width);
      height = heightFrom = std::min(cutHeight, height);
    }
    anchorFrom = anchor;
  }
  if (format >= 143) {
    if (!ReadInts({&drawPriority})) return false;
    if (drawPriority != 0) {
      PicturePriorityUsed = true;
      PictureDrawOrderDirty = true;
    }
  }
  if (format >= 145 && !ReadInts({&lineWidth})) return false;
  if ((!isText && sourceName.empty()) || sourceKind == 1 || sourceKind == 2 || sourceKind > 3) {
    MarkPictureImageUse(sourceName, 0, id);
    RestoreUnfilteredImage();
    ReleaseOwnImages();
    erased = notReady = true;
    imageHandle = previousImageHandle = 0;
  }
  return true;
}

bool Game_PictureList::ReadFromSave(bool reload) {
  int16_t n = 0;
  if (!SaveBuffer.ReadInt16(n)) return false;
  if (n < 0) return false;
  // Even the oldest layout takes over a hundred bytes a picture: a count beyond what the
  // bytes left could hold is damage, and no more records are made than could be read.
  constexpr size_t kLeastPictureBytes = 100;
  if (static_cast<size_t>(n) > SaveBuffer.Remaining() / kLeastPictureBytes) {
    SaveBuffer.overrun = true;
    n = static_cast<int16_t>(SaveBuffer.Remaining() / kLeastPictureBytes);
  }
  pictures.resize(static_cast<size_t>(n));
  for (Game_Picture& p : pictures) p.ReadFromSave(reload);
  // The screen-mask log follows the pictures (formats 147 on); a read into the live game
  // replays it.
  if (!SaveBuffer.overrun) ScreenMask.ReadFromSave(reload);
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
  return true;
}

void Game_PictureList::WriteToSave() const {
  SaveBuffer.WriteInt16(static_cast<int16_t>(std::min<size_t>(pictures.size(), kMaxPictureCount)));
  size_t written = 0;
  for (const Game_Picture& p : pictures) {
    if (written++ >= static_cast<size_t>(kMaxPictureCount)) break;
    p.WriteToSave();
  }
  ScreenMask.WriteToSave();
}

void WriteLivePicturesToSave() { GamePictures.WriteToSave(); }

void WriteEmptyPicturesToSave() {
  SaveBuffer.WriteInt16(0);
  ScreenMaskState{}.WriteToSave();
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

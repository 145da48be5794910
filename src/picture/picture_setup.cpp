// Showing a picture: the plain show, the four-corner show and the text show turn a request
// into a picture ready to draw. A show on a picture that is already moving starts its new
// change where the picture stands now, so it never jumps.
//
// First show and re-show: with the screen-size layout (basic byte 35 at 1 or more) a
// request is a first show on a fresh record; with byte 35 at 0 it is a first show while the
// picture had no image before. A first show starts from its own position, fully
// transparent, and fades in over its frames.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/screen.h"
#include "display/screen_sound_effects.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/map_view.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_links.h"
#include "messages/message_table.h"
#include "picture/picture.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_movie.h"
#include "platform/dx.h"

// When this answers false, a show stops before it starts its new change.
bool PicturePatternFits(Game_Picture& p);

namespace {

int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

bool BeginsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Basic byte 35 picks the layout rules: at 1 or more the screen-size layout, at 0 the older one.
int32_t LayoutByte() { return SystemBasicByte(35); }

enum class ShowTime { kFirst, kAgain, kNeither };

// At layout 1 or more, a record that was not ready before this call shows for the first time. At
// layout 0, the show is a first show when previousImageHandle, copied from imageHandle just
// before, is 0. A negative layout gives kNeither, so neither the first-show starts nor the anchor
// compensation apply.
ShowTime ShowTimeOf(const Game_Picture& p, bool fresh) {
  const int32_t layout = LayoutByte();
  if (layout >= 1) return fresh ? ShowTime::kFirst : ShowTime::kAgain;
  if (layout == 0) return p.previousImageHandle == 0 ? ShowTime::kFirst : ShowTime::kAgain;
  return ShowTime::kNeither;
}

struct Offset {
  float x = 0, y = 0;
};

// The anchor point's offset from the top-left corner, in pixels: 1 centre, 2 bottom-left, 3
// top-right, 4 bottom-right, 5 top-centre, 6 bottom-centre, anything else top-left. Halves use
// integer division, so a width of 5 gives 2.
Offset AnchorOffset(int32_t anchor, int32_t w, int32_t h) {
  switch (anchor) {
    case 1: return {static_cast<float>(w / 2), static_cast<float>(h / 2)};
    case 2: return {0, static_cast<float>(h)};
    case 3: return {static_cast<float>(w), 0};
    case 4: return {static_cast<float>(w), static_cast<float>(h)};
    case 5: return {static_cast<float>(w / 2), 0};
    case 6: return {static_cast<float>(w / 2), static_cast<float>(h)};
    default: return {};
  }
}

struct ColourShift {
  int32_t r, g, b;
};

// The word holds three percents as base-256 digits: red, green, blue. For example, 100 * 65536 +
// 150 * 256 + 50 gives shifts of 0, 127 and -127.
ColourShift DecodeColour(int32_t word) {
  return {ColourShiftOfPercent(word / 65536), ColourShiftOfPercent((word % 65536) / 256),
          ColourShiftOfPercent(word % 256)};
}

// With the keep bit set, the colour targets and starts are left as they are.
bool KeepsColour(int32_t word) { return (word & kColourWordKeep) != 0; }

void SetColourTargets(Game_Picture& p, int32_t word) {
  if (KeepsColour(word)) return;
  const ColourShift c = DecodeColour(word);
  p.colourR = c.r, p.colourG = c.g, p.colourB = c.b;
}

void SetColourStarts(Game_Picture& p, int32_t word) {
  if (KeepsColour(word)) return;
  const ColourShift c = DecodeColour(word);
  p.colourRFrom = c.r, p.colourGFrom = c.g, p.colourBFrom = c.b;
}

// The new change starts from the colour shown this frame, so the colour does not jump.
void ColourStartsShown(Game_Picture& p) {
  p.colourRFrom = p.ShownInt(p.colourR, p.colourRFrom);
  p.colourGFrom = p.ShownInt(p.colourG, p.colourGFrom);
  p.colourBFrom = p.ShownInt(p.colourB, p.colourBFrom);
}

// With no change running, each start equals its target.
void LookStartsFromTargets(Game_Picture& p) {
  p.patternFrom = p.pattern;
  p.opacityFrom = p.opacity;
  p.zoomXFrom = p.zoomX;
  p.zoomYFrom = p.zoomY;
  p.blendTypeFrom = p.blendType;
  p.angleFrom = p.angle;
  p.colourRFrom = p.colourR;
  p.colourGFrom = p.colourG;
  p.colourBFrom = p.colourB;
}

// Interpolates like ShownInt but through a double. For example, angle 90, angleFrom 0, 1 of 3
// frames left gives 90 + trunc(-90 / 3) = 60.
int32_t ShownAngleStart(const Game_Picture& p) {
  return p.angle + Trunc(static_cast<double>(p.angleFrom - p.angle) * p.framesLeft / std::max(1, p.framesTotal));
}

// The corners start where they are shown now, or at their targets when no change runs.
void CornerStartsNow(Game_Picture& p) {
  for (int i = 0; i < 4; ++i) {
    if (p.framesLeft > 0) {
      // The corner values are truncated to whole pixels before they are interpolated.
      p.cornerXFrom[i] = p.ShownInt(Trunc(p.cornerX[i]), Trunc(p.cornerXFrom[i]));
      p.cornerYFrom[i] = p.ShownInt(Trunc(p.cornerY[i]), Trunc(p.cornerYFrom[i]));
    } else {
      p.cornerXFrom[i] = p.cornerX[i];
      p.cornerYFrom[i] = p.cornerY[i];
    }
  }
}

// A four-corner picture becomes a plain one at the centre of its corners.
void LeaveFourCorner(Game_Picture& p) {
  p.fourCorner = false;
  CornerStartsNow(p);
  double sx = 0, sy = 0;
  for (int i = 0; i < 4; ++i) sx += p.cornerXFrom[i], sy += p.cornerYFrom[i];
  // The centre is the mean of the four corner starts; x corners of 0, 100, 0, 100 give x = 50.
  p.x = p.xFrom = 0.25 * sx;
  p.y = p.yFrom = 0.25 * sy;
}

// The map's scroll joins a scroll-linked position (quarter pixels of the view's corner).
void AdjustForScroll(Game_Picture& p, int32_t option, bool relative, int32_t* xs, int32_t* ys, int count) {
  const int32_t dx = LiveMapView.displayX / 4, dy = LiveMapView.displayY / 4;
  // Option bit 0x100 links the position to the map scroll.
  if ((option & 0x100) != 0) {
    // When the picture is already linked and the show is relative, the old position already holds
    // the scroll. Adding it again would count it twice.
    if (!(relative && p.scrollLinked))
      for (int i = 0; i < count; ++i) xs[i] += dx, ys[i] += dy;
    p.scrollLinked = true;
  } else if (p.scrollLinked) {
    p.scrollLinked = false;
    // Unlinking a relative show takes out the scroll that the old position still holds.
    if (relative)
      for (int i = 0; i < count; ++i) xs[i] -= dx, ys[i] -= dy;
  }
}

// The clearing every setup starts with. The working copy goes first, so that the picture's
// own images are what it holds when they are released.
void ClearForSetup(Game_Picture& p) {
  p.RestoreUnfilteredImage();
  p.ReleaseOwnImages();
  p.sourceKind = -1;
  p.hasCut = 0;
  p.capturePending = 0;
  // Each setup takes its sampling mode afresh from the system slot.
  p.nearestSampling = LiveSystemSlots.value[SystemSlots::kPictureNearestSampling];
}

// The division and sprite limits; false (after the report) when the picture cannot be shown.
bool DivisionsAllowed(Game_Picture& p, int32_t& dX, int32_t& dY) {
  // Divisions below 1 are reported in test play only, then raised to 1 so the show goes on.
  if (dX < 1 || dY < 1) {
    if (TestPlayFlag)
      ReportError(true,
                  FormatMessageText(GetMessageText(L"[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d"), p.id,
                                    dX, dY),
                  GetMessageText(L"ディレイを使用していた場合は↓と位置が変わることがあります"),
                  FormatProcessingLocation(false));
    dX = std::max(dX, 1);
    dY = std::max(dY, 1);
  }
  // The product is taken in 64 bits so large divisions cannot overflow before the limit check.
  const int64_t cells = static_cast<int64_t>(dX) * dY;
  if (cells >= 10000) {
    ReportError(true,
                FormatMessageText(GetMessageText(L"【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"), p.id, dX, dY),
                GetMessageText(L"このピクチャは表示されません。分割数は1万個以内にしてください！"),
                FormatProcessingLocation(false));
    return false;
  }
  // The picture's cells are added to the images already made. A total of 32000 or more refuses the
  // show.
  if (DxGetImageCount() + cells >= 32000) {
    ReportError(true,
                GetMessageText(L"総スプライト数が32000を超えました！　これ以上は正常に表示されません。表示中のピクチャや、ピクチャの分割数を減らしてください"),
                FormatProcessingLocation(false), "");
    return false;
  }
  return true;
}

// Reads a name of the form "<CUT/Xa-b/Yc-d>file". For example, "<CUT/X10-50/Y0-20>pic" gives cutX
// 10, cutWidth 40, cutY 0, cutHeight 20 and the name "pic". A separator that is not found gives 0
// for its number, and with no '>' the name is kept whole.
bool ParseCut(Game_Picture& p, std::string& name) {
  // A name without the prefix, or shorter than 14 characters, is left as it is and no cut is set.
  if (!BeginsWith(name, "<CUT/X") || name.size() < 14) return false;
  const size_t dash1 = name.find('-', 6);
  const size_t slashY = name.find("/Y", dash1 == std::string::npos ? 0 : dash1 + 1);
  const size_t dash2 = name.find('-', slashY == std::string::npos ? 0 : slashY + 1);
  const size_t close = name.find('>', dash2 == std::string::npos ? 0 : dash2 + 1);
  auto numberAfter = [&](size_t at, size_t sepLength) {
    return at == std::string::npos ? 0 : std::atoi(name.c_str() + std::min(at + sepLength, name.size()));
  };
  const int32_t a = std::atoi(name.c_str() + 6);
  const int32_t b = numberAfter(dash1, 1);
  const int32_t c = numberAfter(slashY, 2);
  const int32_t d = numberAfter(dash2, 1);
  p.cutX = a;
  p.cutWidth = b - a;
  p.cutY = c;
  p.cutHeight = d - c;
  p.hasCut = 1;
  if (close != std::string::npos) name = name.substr(close + 1);
  return true;
}

// A cut-out lies inside its cell; one that is reversed, empty or starts outside the cell
// shows nothing.
void ClampCut(Game_Picture& p) {
  // For example, width 100, cutX 90 and cutWidth 40 leave cutWidth at min(40, 10) = 10, and width
  // becomes 10.
  if (p.cutWidth <= 0 || p.cutHeight <= 0 || p.cutX < 0 || p.cutY < 0 || p.cutX >= p.width || p.cutY >= p.height) {
    p.cutWidth = p.cutHeight = 0;
    p.width = p.height = 0;
    return;
  }
  p.cutX = std::min(p.cutX, p.width - 1);
  p.cutY = std::min(p.cutY, p.height - 1);
  p.cutWidth = std::min(p.cutWidth, std::max(p.width - p.cutX, 1));
  p.cutHeight = std::min(p.cutHeight, std::max(p.height - p.cutY, 1));
  p.width = std::min(p.width, p.cutWidth);
  p.height = std::min(p.height, p.cutHeight);
}

// The source of a normal display: files, cut-outs, captures, XY images and other names.
// The name comes back as the picture will carry it; false when the load failed.
bool SetUpNormalSource(Game_Picture& p, std::string& name, int32_t dX, int32_t dY) {
  // The cut prefix is stripped first, so the rest of the name goes through the same source
  // branches as a name without a cut.
  ParseCut(p, name);
  bool loaded = true;
  if (!BeginsWith(name, "<")) {
    loaded = p.LoadSource(name, dX, dY);
  } else if (BeginsWith(name, "<MAP_SCREENSHOT>")) {
    // The capture is only requested here. The size is set at once from the screen size divided by
    // the divisions. The save read erases pictures of source kinds 1 and 2.
    p.sourceKind = 1;
    Screen.captures.RequestMapCapture();
    p.capturePending = 1;
    p.divisionsX = dX;
    p.divisionsY = dY;
    p.width = ScreenWidth / dX;
    p.height = ScreenHeight / dY;
  } else if (BeginsWith(name, "<SCREENSHOT>")) {
    p.sourceKind = 2;
    Screen.captures.RequestScreenCapture();
    if (CaptureScreenSoundImage(Screen.captures, 2) == 1) LoadPictureImage(name);
    p.LoadSource(name, dX, dY);
  } else if (BeginsWith(name, "<XY_IMAGE/A=") || BeginsWith(name, "<XYN_IMAGE/A=")) {
    p.BuildXYImage(name, BeginsWith(name, "<XYN"));
    loaded = p.LoadSource(name, dX, dY);
  } else {
    loaded = p.LoadSource(name, dX, dY);
  }
  if (!loaded) return false;
  // The cut is clamped only after the load, once the cell width and height are known.
  if (p.hasCut == 1) ClampCut(p);
  return true;
}

void RestartMovie(int32_t image) {
  // When the first play call answers -1, nothing more is done. Otherwise the image is seeked to 0
  // and played again, so the show starts its movie from the beginning.
  if (PictureMoviePlay(image) == -1) return;
  PictureMovieSeek(image, 0);
  PictureMoviePlay(image);
}

// The name bookkeeping of the image cache; a new name takes the picture out of four-corner
// mode when leaveCorners is set.
void TakeNewName(Game_Picture& p, const std::string& name, bool leaveCorners) {
  // Only a change of name releases the old name's mark in the image cache. Re-showing the same
  // name marks it again without a release.
  if (name != p.sourceName) {
    MarkPictureImageUse(p.lastSourceName, 0, p.id);
    if (leaveCorners && p.fourCorner) LeaveFourCorner(p);
  }
  p.sourceName = name;
  p.lastSourceName = name;
  MarkPictureImageUse(name, -1, p.id);
}

// kPictureKeep leaves a field as it is, and a blend option of 15 in the low four bits does the
// same. The anchor and the colour targets are written on every call.
void WriteLook(Game_Picture& p, const PictureShowArgs& a, bool zoomAndAngle) {
  if (a.pattern != kPictureKeep) p.pattern = a.pattern;
  if (a.opacity != kPictureKeep) p.opacity = a.opacity;
  if ((a.option & 15) != 15) p.blendType = a.option & 15;
  if (zoomAndAngle) {
    if (a.zoomX != kPictureKeep) p.zoomX = a.zoomX;
    if (a.zoomY != kPictureKeep) p.zoomY = a.zoomY;
    if (a.angle != kPictureKeep) p.angle = a.angle;
  }
  p.anchor = static_cast<uint16_t>(a.anchor);
  SetColourTargets(p, a.colour);
}

// Shifts the start position by the difference between the old and new anchor offsets, scaled by
// the start zoom, so the picture does not jump when its anchor changes. For example, width 100,
// anchor 0 to 1 at zoom 200: dx = -50, so xFrom grows by 100.
void CompensateAnchor(Game_Picture& p, int32_t newAnchor) {
  const Offset from = AnchorOffset(p.anchorFrom, p.width, p.height);
  const Offset to = AnchorOffset(static_cast<uint16_t>(newAnchor), p.width, p.height);
  const float dx = from.x - to.x, dy = from.y - to.y;
  p.xFrom -= Trunc(static_cast<float>(p.zoomXFrom / 100.0 * dx));
  p.yFrom -= Trunc(static_cast<float>(p.zoomYFrom / 100.0 * dy));
}

// The last stage of a plain show: the running change, the targets, the look, the start
// values of a first show, the pattern check and the new change.
void ApplyShowArguments(Game_Picture& p, const PictureShowArgs& a, bool fresh, bool relative) {
  // The running change advances by this frame's step first, so the starts below are taken from
  // what is shown now. The count never goes below -1.
  p.framesLeft = std::max(p.framesLeft - FrameStep, -1);
  const bool corners = p.fourCorner;
  if (p.framesLeft > 0) {
    if (corners) {
      CornerStartsNow(p);
      // Only under layout 1 does a four-corner show start its opacity from the shown value. In
      // every other case opacityFrom keeps its old start.
      if (LayoutByte() == 1) p.opacityFrom = p.ShownInt(p.opacity, p.opacityFrom);
    } else {
      p.xFrom = p.ShownInt(Trunc(p.x), Trunc(p.xFrom));
      p.yFrom = p.ShownInt(Trunc(p.y), Trunc(p.yFrom));
      if (LayoutByte() >= 1) p.opacityFrom = p.ShownInt(p.opacity, p.opacityFrom);
    }
    p.zoomXFrom = p.ShownDouble(p.zoomX, p.zoomXFrom);
    p.zoomYFrom = p.ShownDouble(p.zoomY, p.zoomYFrom);
    p.angleFrom = ShownAngleStart(p);
    ColourStartsShown(p);
  } else {
    if (corners) {
      CornerStartsNow(p);
    } else {
      p.xFrom = p.x;
      p.yFrom = p.y;
    }
    LookStartsFromTargets(p);
  }
  // anchorFrom still holds the old anchor here, which CompensateAnchor measures from. WriteLook
  // then replaces the anchor.
  p.anchorFrom = p.anchor;
  const ShowTime when = ShowTimeOf(p, fresh);
  if (corners) {
    // An absolute show moves the corners' centre to the requested point and keeps their shape. For
    // example, x corners 0, 100, 0, 100 have centre 50, so a.x = 200 adds 150 to each. A relative
    // show shifts each corner by a.x, a.y.
    const int32_t cx = Trunc(0.25 * (p.cornerXFrom[0] + p.cornerXFrom[1] + p.cornerXFrom[2] + p.cornerXFrom[3]));
    const int32_t cy = Trunc(0.25 * (p.cornerYFrom[0] + p.cornerYFrom[1] + p.cornerYFrom[2] + p.cornerYFrom[3]));
    for (int i = 0; i < 4; ++i) {
      p.cornerX[i] = p.cornerXFrom[i] + (relative ? a.x : a.x - cx);
      p.cornerY[i] = p.cornerYFrom[i] + (relative ? a.y : a.y - cy);
    }
  } else {
    p.x = a.x + (relative ? p.xFrom : 0);
    p.y = a.y + (relative ? p.yFrom : 0);
    if (when == ShowTime::kAgain) CompensateAnchor(p, a.anchor);
  }
  WriteLook(p, a, true);
  // A first show fades in from opacity 0 at its own requested position and look.
  if (when == ShowTime::kFirst) {
    p.blendTypeFrom = a.option & 15;
    p.angleFrom = p.angle;
    p.patternFrom = a.pattern;
    p.opacityFrom = 0;
    p.xFrom = a.x;
    p.yFrom = a.y;
    p.zoomXFrom = p.zoomX;
    p.zoomYFrom = p.zoomY;
    SetColourStarts(p, a.colour);
  }
  p.anchorFrom = p.anchor;
  p.widthFrom = p.width;
  p.heightFrom = p.height;
  // When the pattern does not fit, no new change starts; framesLeft keeps the counted-down value.
  if (!PicturePatternFits(p)) return;
  p.wrapOffsetX = p.wrapOffsetY = 0;
  p.framesLeft = p.framesTotal = a.frames;
}

}  // namespace

void Game_Picture::Setup(const std::string& source, const PictureShowArgs& args, int32_t delay, bool relative,
                         int32_t displayType) {
  // A delayed show is queued with the name as CheckSourceFile leaves it. A failed check drops the
  // show.
  if (delay >= 1) {
    std::string name = source;
    if (!CheckSourceFile(name)) return;
    QueueShow(delay, displayType == 4 ? kOpShowSized : kOpShow, args, relative, name);
    return;
  }
  // Whether this is the record's first show is taken before notReady is cleared below.
  const bool fresh = notReady;
  // From data version 356 on, an erased picture that is shown again leaves four-corner mode.
  if (erased && GameDataVersion >= 356) fourCorner = false;
  erased = notReady = erasing = isText = false;
  isSized = displayType == 4;
  shapeFilled = 1;
  ClearForSetup(*this);

  int32_t dX = args.divisionsX, dY = args.divisionsY;
  // A sized show carries its size in the divisions, so the division limits are skipped. The file
  // is then loaded as 3 by 3 cells, and the requested values are put back afterwards.
  if (!isSized && !DivisionsAllowed(*this, dX, dY)) {
    erased = true;
    return;
  }
  PictureShowArgs a = args;
  AdjustForScroll(*this, a.option, relative, &a.x, &a.y, 1);
  tileEdges = (a.option & 0x200) != 0;
  // ShowTimeOf at layout 0 reads this copy to tell whether the picture had an image before.
  previousImageHandle = imageHandle;

  std::string name = source;
  if (isSized) {
    fourCorner = false;
    // A name that does not begin with '<' is a file. Any other name is read as a shape.
    if (!BeginsWith(name, "<") ? !LoadSource(name, 3, 3) : !ReadShape(name)) {
      erased = true;
      return;
    }
    divisionsX = args.divisionsX;
    divisionsY = args.divisionsY;
  } else if (!SetUpNormalSource(*this, name, dX, dY)) {
    erased = true;
    return;
  }
  RestartMovie(imageHandle);
  // A plain show with a new name leaves four-corner mode, placing the picture at the centre of its
  // corners.
  TakeNewName(*this, name, true);
  ApplyShowArguments(*this, a, fresh, relative);
}

void Game_Picture::SetupCorners(const std::string& source, const PictureShowArgs& a, int32_t delay,
                                bool relative, int32_t operationKind) {
  if (delay >= 1) {
    std::string name = source;
    if (!CheckSourceFile(name)) return;
    QueueShow(delay, operationKind, a, relative, name);
    return;
  }
  const bool fresh = notReady;
  erased = notReady = erasing = isText = isSized = false;
  shapeKind = -1;
  ClearForSetup(*this);
  // A picture that is not yet four-corner starts its corners at its drawn bounds, in the order
  // top-left, top-right, bottom-left, bottom-right.
  if (!fourCorner) {
    cornerX = {drawnLeft, drawnRight, drawnLeft, drawnRight};
    cornerY = {drawnTop, drawnTop, drawnBottom, drawnBottom};
  }
  int32_t dX = a.divisionsX, dY = a.divisionsY;
  if (!DivisionsAllowed(*this, dX, dY)) {
    erased = true;
    return;
  }
  const auto& m = a.moreCorners;
  // moreCorners holds corners 2 to 4 as X, Y pairs after the first corner at x, y.
  int32_t xs[4] = {a.x, m[0], m[2], m[4]};
  int32_t ys[4] = {a.y, m[1], m[3], m[5]};
  AdjustForScroll(*this, a.option, relative, xs, ys, 4);
  previousImageHandle = imageHandle;

  std::string name = source;
  if (!SetUpNormalSource(*this, name, dX, dY)) {
    erased = true;
    return;
  }
  // A corner show stays in four-corner mode even when its name changes.
  TakeNewName(*this, name, false);

  framesLeft = std::max(framesLeft - FrameStep, -1);
  CornerStartsNow(*this);
  if (framesLeft > 0) {
    if (LayoutByte() >= 1) opacityFrom = ShownInt(opacity, opacityFrom);
    zoomXFrom = ShownDouble(zoomX, zoomXFrom);
    zoomYFrom = ShownDouble(zoomY, zoomYFrom);
    angleFrom = ShownAngleStart(*this);
    ColourStartsShown(*this);
  } else {
    LookStartsFromTargets(*this);
  }
  anchorFrom = anchor;
  for (int i = 0; i < 4; ++i) {
    cornerX[i] = xs[i] + (relative ? cornerXFrom[i] : 0);
    cornerY[i] = ys[i] + (relative ? cornerYFrom[i] : 0);
  }
  const ShowTime when = ShowTimeOf(*this, fresh);
  if (when == ShowTime::kAgain) CompensateAnchor(*this, a.anchor);
  // From data version 312 on, zoom and angle are not taken from the request; they are set to 100
  // and 0.
  const bool modern = GameDataVersion >= 312;
  WriteLook(*this, a, !modern);
  if (modern) {
    angle = 0;
    zoomX = zoomY = 100.0;
  }
  if (when == ShowTime::kFirst) {
    for (int i = 0; i < 4; ++i) {
      cornerX[i] = cornerXFrom[i] = xs[i];
      cornerY[i] = cornerYFrom[i] = ys[i];
    }
    patternFrom = a.pattern;
    blendTypeFrom = a.option & 15;
    zoomXFrom = zoomX;
    zoomYFrom = zoomY;
    opacityFrom = 0;
    angleFrom = (a.angle == kPictureKeep || modern) ? 0 : a.angle;
    SetColourStarts(*this, a.colour);
  }
  anchorFrom = anchor;
  widthFrom = width;
  heightFrom = height;
  if (!PicturePatternFits(*this)) return;
  // Four-corner mode is set only once the pattern check has passed.
  fourCorner = true;
  wrapOffsetX = wrapOffsetY = 0;
  framesLeft = framesTotal = a.frames;
}

void Game_Picture::SetupText(const std::string& textSource, const PictureShowArgs& args, int32_t delay,
                             bool relative) {
  if (delay >= 1) {
    // Text shows are queued with no file check.
    QueueShow(delay, kOpShowText, args, relative, textSource);
    return;
  }
  const bool fresh = notReady;
  erased = notReady = erasing = false;
  isText = true;
  isSized = false;
  shapeKind = -1;
  shapeFilled = 1;
  ClearForSetup(*this);
  PictureShowArgs a = args;
  AdjustForScroll(*this, a.option, relative, &a.x, &a.y, 1);

  // The picture's own renderer takes the text: cleared LaidOutSource makes it lay the text
  // out and restart the reveal at its next pass; its colours and marks stay its own.
  const EventLocation at = CurrentEventLocation(false);
  text.Instant = 0;
  text.SourceText = textSource;
  text.LaidOutSource.clear();
  text.NearestSampling = nearestSampling;
  text.OwnerMapEvent = at.mapEventId;
  text.OwnerCommonEvent = at.commonEventId;
  text.OwnerLine = at.line;

  const int32_t layout = LayoutByte();
  // A picture that held an image source gives up its cache mark. Under layout 1 or more it also
  // leaves four-corner mode.
  if (!lastSourceName.empty()) {
    MarkPictureImageUse(lastSourceName, 1, id);
    if (layout >= 1 && fourCorner) LeaveFourCorner(*this);
  }
  lastSourceName.clear();
  sourceName.clear();
  // A text picture holds no image handles.
  imageHandle = previousImageHandle = 0;

  framesLeft = std::max(framesLeft - FrameStep, -1);
  if (framesLeft > 0) {
    xFrom = ShownInt(Trunc(x), Trunc(xFrom));
    yFrom = ShownInt(Trunc(y), Trunc(yFrom));
    zoomXFrom = ShownDouble(zoomX, zoomXFrom);
    zoomYFrom = ShownDouble(zoomY, zoomYFrom);
    angleFrom = ShownInt(angle, angleFrom);
    if (layout == 1) opacityFrom = ShownInt(opacity, opacityFrom);
    ColourStartsShown(*this);
  } else {
    xFrom = x;
    yFrom = y;
    LookStartsFromTargets(*this);
    // With no change running, the opacity start is the target under layout 1 or more and 0 at
    // layout 0.
    opacityFrom = layout >= 1 ? opacity : 0;
  }
  anchorFrom = anchor;
  x = a.x + (relative ? xFrom : 0);
  y = a.y + (relative ? yFrom : 0);
  WriteLook(*this, a, true);
  // The text is measured after the look is written, and width and height come from that measure.
  int w = 0, h = 0;
  text.MeasureLines(w, h);
  width = w;
  height = h;
  // At layout 0 every text show fades in as a first show; at layout 1 or more only a fresh record
  // does. A negative layout never does.
  if ((layout >= 1 && fresh) || layout == 0) {
    patternFrom = a.pattern;
    blendTypeFrom = a.option & 15;
    angleFrom = angle;
    opacityFrom = 0;
    xFrom = a.x;
    yFrom = a.y;
    zoomXFrom = zoomX;
    zoomYFrom = zoomY;
    anchorFrom = anchor;
    SetColourStarts(*this, a.colour);
  }
  framesLeft = framesTotal = a.frames;
  widthFrom = width;
  heightFrom = height;
  // The text is drawn from the start position of the change.
  text.OriginX = static_cast<float>(xFrom);
  text.OriginY = static_cast<float>(yFrom);
  text.Speed = LiveSystemSlots.value[SystemSlots::kTextSpeed];
  wrapOffsetX = wrapOffsetY = 0;
}

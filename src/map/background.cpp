/*
 * Builds the panorama and fog settings from the live system slots, the map and the screen, and
 * keeps one layer's image loaded, scrolled and drawn. Draw runs each frame: it calls Reload when
 * the layer's number differs from the number setting, runs ChangeByName when a change by name is
 * pending, then draws the image as four pieces that wrap at its edges, stretched when zoomed.
 * Update moves the scroll in eighths of a pixel and adds parallax and shake. BackgroundSettings
 * holds references, so writes through even a const copy change the live values.
 */
#include "map/background.h"

#include <algorithm>
#include <cstdlib>

#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/message_lookup.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "map/game_map.h"
#include "platform/dx.h"
#include "sound_input/game_ini_settings.h"
#include "text/text_codes.h"

// The panorama gets alpha blending and full opacity here; all its other fields are bound to the
// live values.
BackgroundSettings PanoramaSettings() {
  SystemSlots& slots = LiveSystemSlots;
  return {slots.value[SystemSlots::kPanoramaNumber], slots.panoramaFileName, slots.value[SystemSlots::kPanoramaScrollX], slots.value[SystemSlots::kPanoramaScrollY],
          GameMap.motion.PanoramaFollow, Screen.sys.panoramaByName, 0, 255};
}

BackgroundSettings FogSettings() {
  SystemSlots& slots = LiveSystemSlots;
  return {slots.value[SystemSlots::kFogNumber], slots.fogFileName, slots.value[SystemSlots::kFogScrollX], slots.value[SystemSlots::kFogScrollY],
          GameMap.motion.FogFollow, Screen.sys.fogByName, slots.value[SystemSlots::kFogBlendType], slots.value[SystemSlots::kFogOpacity]};
}

namespace {

constexpr int kImageListType = 13;

// a modulo m into 0 .. m - 1 (m above 0).
int64_t Wrap(int64_t a, int64_t m) {
  // A C++ remainder can be negative, so one m is added back: Wrap(-3, 16) gives 13, and Wrap(19,
  // 16) gives 3.
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// Loads an image whole; its cache entry, or -1.
int LoadWhole(const std::string& name) {
  if (name.empty() || !LoadGraphic(1, 1, name, 0)) return -1;
  auto it = ImageCache.index.find(name);
  return it == ImageCache.index.end() ? -1 : it->second;
}

int ReadDecimal(const std::string& line) { return static_cast<int>(std::strtol(line.c_str(), nullptr, 10)); }

}  // namespace

void ApplyBackgroundNameLines(const BackgroundSettings& s) {
  if (s.fileName.find('\n') == std::string::npos) return;
  std::string text;
  for (char c : s.fileName)
    if (c != '\r') text.push_back(c);
  std::string lines[4];
  size_t start = 0;
  int count = 0;
  for (; count < 4; ++count) {
    const size_t end = text.find('\n', start);
    // The first three lines stop at their line break, and the fourth keeps the rest of the text.
    lines[count] = text.substr(start, count < 3 && end != std::string::npos ? end - start : std::string::npos);
    if (end == std::string::npos || count == 3) {
      ++count;
      break;
    }
    start = end + 1;
  }
  // The count says how many lines were read. For "a\n5\n-3" it is 3, so the name becomes a,
  // scrollX 5 and scrollY -3, and the parallax keeps its setting.
  s.fileName = DecodeTextCodes(lines[0]);
  if (count > 1) s.scrollX = ReadDecimal(lines[1]);
  if (count > 2) s.scrollY = ReadDecimal(lines[2]);
  if (count > 3) s.parallax = std::clamp(ReadDecimal(lines[3]), -999, 999);
}

BackgroundSettings BackgroundLayer::Settings() const { return fog_ ? FogSettings() : PanoramaSettings(); }

int BackgroundLayer::ImageHandle() const {
  if (imageIndex < 0 || imageIndex >= static_cast<int>(ImageCache.entries.size())) return 0;
  const auto& handles = ImageCache.entries[imageIndex].handles;
  return handles.empty() ? 0 : handles[0];
}

void BackgroundLayer::Reset() {
  number = -1;
  imageIndex = -1;
  width = height = 2;
  scrollX8 = scrollY8 = drawX8 = drawY8 = 0;
}

void BackgroundLayer::Reload() {
  const BackgroundSettings s = Settings();
  scrollX8 = scrollY8 = drawX8 = drawY8 = 0;
  imageIndex = -1;
  width = height = 2;
  std::string name;
  // Number -1 clears the name, and -2 loads the file-name setting. A number n of 0 or more reads
  // the name and speeds from data n of type 13, and the parallax too when that type has a fourth
  // field. Other negative numbers load nothing.
  if (s.number == -1) {
    s.fileName.clear();
  } else if (s.number == -2) {
    name = DecodeTextCodes(s.fileName);
  } else if (s.number >= 0) {
    name = SystemDatabase.ReadString(kImageListType, s.number, 0);
    s.scrollX = SystemDatabase.ReadInt(kImageListType, s.number, 1);
    s.scrollY = SystemDatabase.ReadInt(kImageListType, s.number, 2);
    if (SystemDatabase.FieldCount(kImageListType) >= 4) s.parallax = SystemDatabase.ReadInt(kImageListType, s.number, 3);
  }
  if (!name.empty()) {
    const int entry = LoadWhole(name);
    if (entry < 0) {
      ReportError(true,
                  FormatMessageText(LookUpMessage(fog_ ? L"フォグ画像%d番に変更されましたが、画像がありません！"
                                                       : L"遠景画像%d番に変更されましたが、画像がありません！"),
                                    s.number),
                  name, "");
      s.fileName.clear();
      // The number is still taken, so Draw finds it equal to the setting and does not reload and
      // report again on every frame.
      number = s.number;
      return;
    }
    imageIndex = entry;
    DxGetImageSize(ImageHandle(), &width, &height);
    s.fileName = name;
  }
  number = s.number;
  if (imageIndex >= 0) Update();
}

void BackgroundLayer::ChangeByName() {
  const BackgroundSettings s = Settings();
  // The flag is cleared first, so a failed change is not tried again on every frame.
  s.changePending = 0;
  ApplyBackgroundNameLines(s);
  const std::string name = DecodeTextCodes(s.fileName);
  if (name.empty()) {
    s.number = -1;
    return;
  }
  const int entry = LoadWhole(name);
  if (entry < 0) {
    ReportError(true,
                LookUpMessage(fog_ ? L"フォグ画像が変更されましたが、以下の画像はありません！"
                                   : L"遠景画像が変更されましたが、以下の画像はありません！"),
                name, "");
    imageIndex = -1;
    return;
  }
  imageIndex = entry;
  DxGetImageSize(ImageHandle(), &width, &height);
  scrollX8 = scrollY8 = drawX8 = drawY8 = 0;
  // Setting both numbers to -2 keeps Draw from calling Reload, which would load the file-name
  // setting again.
  s.number = number = -2;
}

void BackgroundLayer::Update() {
  const BackgroundSettings& s = Settings();
  if (number == -1 || imageIndex == -1 || width <= 0 || height <= 0) return;
  // k is FrameUnit, but at least 1. With scrollX 10 and k 2, the fog moves 5 eighths a frame and
  // the panorama 20. With a width of 100 (800 eighths), a panorama at 795 moves to 815, which
  // wraps to 15.
  const int64_t W8 = 8 * int64_t{width}, H8 = 8 * int64_t{height}, k = std::max(1, FrameUnit);
  // The panorama keeps its speed per second at lower frame rates; the fog's is divided.
  const int64_t stepX = fog_ ? s.scrollX / k : s.scrollX * k;
  const int64_t stepY = fog_ ? s.scrollY / k : s.scrollY * k;
  // Only the place within one image matters: the scroll is kept inside one width and one
  // height, so no speed, however large, and no number of frames runs it out of range.
  scrollX8 = static_cast<int32_t>(Wrap(scrollX8 + stepX, W8));
  scrollY8 = static_cast<int32_t>(Wrap(scrollY8 + stepY, H8));
  // With parallax d, the view adds -2 × displayX / d, so displayX 1600 and d 4 give -800 eighths.
  // A parallax of 0 adds nothing.
  const int64_t px = s.parallax != 0 ? (-2 * int64_t{GameMap.displayX}) / s.parallax : 0;
  const int64_t py = s.parallax != 0 ? (-2 * int64_t{GameMap.displayY}) / s.parallax : 0;
  drawX8 = static_cast<int32_t>(Wrap(scrollX8 + px + GameMap.shakeOffsetX, W8));
  drawY8 = static_cast<int32_t>(Wrap(scrollY8 + py + GameMap.shakeOffsetY, H8));
}

void BackgroundLayer::Draw() {
  const BackgroundSettings s = Settings();
  // A changed number reloads first, then a pending change by name is applied, so when both happen
  // in one frame the name wins.
  if (number != s.number) Reload();
  if (s.changePending) ChangeByName();
  if (s.number == -1 || imageIndex == -1) return;
  const int soft = GameIni.SoftModeFlag ? 1 : 0;
  if (!fog_) {
    DxSetBlendMode(soft ? DX_BLEND_ALPHA : DX_BLEND_NONE, soft ? 254 : 255);
  } else {
    // Fog opacity is limited to 0 .. 255, or 254 in soft mode. Blend type 0 or below is alpha, 1
    // is additive, 2 is subtractive, and anything above is multiplicative.
    const int v = std::clamp(s.opacity, 0, 255 - soft);
    const int mode = s.blendType <= 0 ? DX_BLEND_ALPHA : s.blendType == 1 ? DX_BLEND_ADD
                     : s.blendType == 2 ? DX_BLEND_SUB : DX_BLEND_MUL_PLAIN;
    DxSetBlendMode(mode, v);
  }
  const int alpha = fog_ ? 1 : 0;
  const int image = ImageHandle();
  const int W = width, H = height;
  const int S = std::max(1, ScreenScale);
  const int Z = GameMap.zoomPercent;
  const int ox = drawX8 / 8, oy = drawY8 / 8;
  struct Piece {
    int sx, sy, w, h, x, y;
  };
  // The image is cut at (W - ox, H - oy), and its four parts are swapped so they fill one W by H
  // area shifted by the offset. For example, with W 100 and ox 30, source columns 0 .. 69 go to x
  // 30 .. 99 and columns 70 .. 99 go to x 0 .. 29.
  const Piece pieces[4] = {{0, 0, W - ox, H - oy, ox, oy},
                           {W - ox, H - oy, ox, oy, 0, 0},
                           {W - ox, 0, ox, H - oy, 0, oy},
                           {0, H - oy, W - ox, oy, ox, 0}};
  if (Z * S == 100) {
    for (const Piece& p : pieces) DxDrawImageRegionStretched(p.x, p.y, p.sx, p.sy, p.w, p.h, image, alpha);
    return;
  }
  // An offset of 4 to 7 eighths is rounded up to one whole pixel. The rounded value stays in
  // drawX8 until the next Update.
  if (drawX8 >= 4 && drawX8 <= 7) drawX8 = 8;
  if (drawY8 >= 4 && drawY8 <= 7) drawY8 = 8;
  const int F = Z - 100, cx = GameMap.zoomCenterX, cy = GameMap.zoomCenterY;
  // Each edge moves away from the zoom center by F percent and is scaled by S. With W 100, S 1,
  // zoom 200, center 50 and ox 30 (240 eighths), x0 is -50, xm is 10 and x1 is 150.
  const int x0 = -(cx * F * S) / 100, xm = (ox - cx) * F * S / 100 + drawX8 * S / 8,
            x1 = W * S + (W - cx) * F * S / 100;
  const int y0 = -(cy * F * S) / 100, ym = (oy - cy) * F * S / 100 + drawY8 * S / 8,
            y1 = H * S + (H - cy) * F * S / 100;
  const int rects[4][4] = {{xm, ym, x1, y1}, {x0, y0, xm, ym}, {x0, ym, xm, y1}, {xm, y0, x1, ym}};
  for (int i = 0; i < 4; ++i) {
    const Piece& p = pieces[i];
    if (p.w <= 0 || p.h <= 0) continue;
    // A sub-image is made and closed for each piece on every zoomed frame. A failed sub-image is
    // skipped.
    const int sub = DxCreateSubImage(p.sx, p.sy, p.w, p.h, image);
    if (sub <= 0) continue;
    DxDrawImageStretched(rects[i][0], rects[i][1], rects[i][2], rects[i][3], sub, alpha);
    DxCloseHandle(sub);
  }
}

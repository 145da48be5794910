#include "scene/screenshot.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "display/error_box.h"
#include "display/frame_image.h"
#include "display/modal_screen.h"
#include "display/present.h"
#include "display/scene_requests.h"
#include "display/title_info_mode.h"
#include "foundation/atomic_file.h"
#include "foundation/error_report.h"
#include "foundation/function_key_options.h"
#include "foundation/game_files.h"
#include "foundation/modal_input.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_links.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "platform/dx_system.h"
#include "scene/function_keys.h"
#include "scene/info_overlay.h"
#include "sound_input/input.h"

namespace {

constexpr int kScreenshotsAllowedByte = 27;

// The game screen's frame as a PNG file; 0 when it was written.
int SaveFrame(const std::string& path) {
  std::vector<uint8_t> png;
  if (EncodeGameFrame(DxImageFormat::kPng, &png) != 0) return -1;
  return WriteFileAtomically(path, png) == AtomicWriteResult::kWritten ? 0 : -1;
}

void DrawNotice(const std::string& line, const std::string& fileName) {
  const int scale = ScreenScale > 0 ? ScreenScale : 1;
  const int l = ScreenHeight / scale;
  const int wl = ScreenWidth / scale;
  int font = DxCreateFont("", 12, -1, 1, -1);
  auto measure = [&](const std::string& t) { return font > 0 ? DxMeasureTextWithFont(t, font) : DxMeasureText(t); };
  DxSetBlendMode(DX_BLEND_ALPHA, 180);
  DxDrawRect(0, static_cast<int>(l * 0.4 * scale), wl * scale, static_cast<int>(l * 0.6 * scale),
             DxPackColor(0, 90, 0), 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  int offset = 0;
  if (SystemTileSize() == 16 && scale == 1) offset = -10;
  if (SystemTileSize() == 16 && scale == 2) offset = -20;
  const uint32_t white = DxPackColor(255, 255, 255);
  auto draw = [&](const std::string& t, int y) {
    const int x = (wl / 2) * scale - measure(t) / 2;
    if (font > 0)
      DxDrawTextWithFont(x, y, t, white, font, 0);
    else
      DxDrawText(x, y, t, white);
  };
  draw(line, offset + static_cast<int>(l / 2.1) * scale);
  draw(fileName, offset + static_cast<int>(l / 1.9) * scale);
  if (font > 0) DxCloseHandle(font);
  PresentFrame();
}

// The notice's key wait. F11 and F12 act here only as the reset, reload and full-screen
// keys (as requests for the scene loop); a screenshot key held does not start another
// shot from inside this wait.
void WaitForNoticeKey() {
  // Nobody is at the keys of an unattended run: the scripted keys stay as they are for
  // the whole pass, so the notice counts as dismissed.
  if (ErrorBoxUnattended()) return;
  ++SceneRequests.modalDepth;
  struct Leave {
    ~Leave() { --SceneRequests.modalDepth; }
  } leave;
  while (DxPumpMessages() == 0) {
    const ModalKeys keys = PollModalKeys();
    if (keys.resetHeld || keys.reloadHeld) {
      ApplyResetAndFullScreenKeys();
      return;
    }
    if (keys.decidePressed || InputState.EscPressed || keys.mouseLeftPressed || keys.mouseRightPressed) {
      SetInfoMode(TestPlayFlag == 1 ? kInfoModeRateLine : kInfoModeRebuildTitle);
      return;
    }
    DxWaitMs(16);
  }
  EndGameFromModal();
}

}  // namespace

std::string ScreenshotFileName(int64_t calendarSeconds) {
  DxCalendarTime t;
  DxBreakDownTime(calendarSeconds, false, &t);
  char name[96];
  std::snprintf(name, sizeof name, "ScreenShot_%d_%02d%02d_%02d_%02d_%02d.png", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return name;
}

bool ScreenshotKeyPressed() {
  if (DxIsWindowActive() == 0 || FunctionKeySettings.ScreenShotFlag == 0) return false;
  if (SystemBasicByte(kScreenshotsAllowedByte) == 0) return false;
  const InputStateRecord& in = InputState;
  return in.ScreenshotKey != 0 || (in.RawKeyboard[DX_KEY_SYSRQ] != 0 && in.KeyEnabled[DX_KEY_SYSRQ] != 0);
}

std::string TakeScreenshot() {
  DxSetWindowTitle(GetMessageText(L"スクリーンショット撮影中です、しばらくお待ち下さい"));
  const std::string fileName = ScreenshotFileName(DxGetCalendarSeconds());
  // The save is checked: a failure is told instead of the success line.
  const bool saved = SaveFrame(GameFolder + fileName) == 0;
  const std::string line = saved ? GetMessageText(L"スクリーンショットを撮影しました")
                                 : GetMessageText(L"スクリーンショットの保存に失敗しました.");
  DrawNotice(line, fileName);
  WaitForNoticeKey();
  return line;
}

#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"

#include <sys/stat.h>

#include <algorithm>

#include <cstdio>
#include <memory>

#include "display/screen.h"
#include "foundation/debug_text.h"
#include "foundation/debug_window.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "interpreter/interpreter_state.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "foundation/save_buffer.h"
#include "sound_input/input.h"
#include "text/text_codes.h"

std::string GameFolder;
std::string LastErrorText;

namespace {

constexpr char kErrorLogName[] = "Game_ErrorLog.txt";

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool AppendTo(const std::string& path, const std::string& bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "ab"), &std::fclose);
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  return std::fclose(f.release()) == 0 && ok;
}

// Draws one text of the box, split in two lines when it is wider than the screen.
void DrawBoxText(const std::string& text, int x, int y, int secondY, bool split, uint32_t white) {
  if (split && DxMeasureText(text) >= ScreenWidth) {
    std::string first = TruncateToWidth(text, 100, false);
    DxDrawText(x, y, first, white);
    DxDrawText(x, secondY, text.substr(first.size()), white);
  } else {
    DxDrawText(x, y, text, white);
  }
}

}  // namespace

std::string ErrorLogPath() { return GameFolder + kErrorLogName; }

std::string HideGameFolder(const std::string& text) {
  if (GameFolder.empty()) return text;
  size_t p = ToUpperAscii(text).find(ToUpperAscii(GameFolder));
  if (p == std::string::npos) return text;
  return text.substr(p + GameFolder.size());
}

bool AppendErrorLog(const char* text) {
  // The log is written with CR LF line ends, line breaks inside the text included.
  std::string bytes;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n' && (bytes.empty() || bytes.back() != '\r')) bytes += '\r';
    bytes += *p;
  }
  bytes += "\r\n";
  // The log lives in the game folder; before start-up has set it there is no log to write.
  if (GameFolder.empty()) return false;
  const std::string path = ErrorLogPath();
  if (AppendTo(path, bytes)) return true;
  // Only a missing log is made anew; an existing one is kept whatever went wrong.
  if (!FileExists(path)) AppendTo(path, bytes);
  return false;
}

bool DeleteErrorLog() {
  if (!GameFolder.empty()) std::remove(ErrorLogPath().c_str());
  return true;
}

void SetDebugFont(double scale) {
  DxSetDefaultFontFace(GetMessageText(L"Meiryo"), -1);
  DxSetDefaultFontSize(static_cast<int>(11 * scale));
  DxSetDefaultFontType(2);
  DxSetDefaultFontThickness(scale == 1.0 ? 5 : 8);
}

void ReportError(bool flush, std::string message, std::string detail, std::string location) {
  if (ResetOrReloadPending() || SceneNumber <= 0) return;
  if (ScreenMask.screenCreated == 1) DxEnableMask(0);
  if (flush) FlushSaveFileWrites();

  message = HideGameFolder(message);
  detail = HideGameFolder(detail);
  location = HideGameFolder(location);

  AppendErrorLog(message.c_str());
  AppendErrorLog(detail.c_str());
  AppendErrorLog(location.c_str());
  AppendErrorLog("--------------------");

  const bool windowUp = DxIsInitialized();
  if ((windowUp && DxIsWindowClosing()) || SceneNumber == -1) {
    EndGameFromModal();
    return;
  }

  double sx = 1.0, sy = 1.0;
  if (windowUp) {
    if (ScreenWidth > 1280) {
      double mx = 1.0, my = 1.0;
      DxGetWindowScale(&mx, &my);
      const double cap = ScreenWidth / 480;
      sx = mx > 0 ? std::max(1.0, 1.0 / mx) : 1.0;
      sy = my > 0 ? std::max(1.0, 1.0 / my) : 1.0;
      sx = std::min(sx, cap);
      sy = std::min(sy, cap);
    }
    SetDebugFont(sx);
    const int scale = ScreenScale > 0 ? ScreenScale : 1;
    DxSetBlendMode(DX_BLEND_ALPHA, 240);
    DxDrawRect(0, static_cast<int>(192 * sy), static_cast<int>((ScreenWidth / scale * scale) * sx),
               static_cast<int>(288 * sy), DxPackColor(0, 50, 0), 1);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxSetDrawTint(255, 255, 255);
    const uint32_t white = DxPackColor(255, 255, 255);
    const int x = static_cast<int>(10 * sx);
    DrawBoxText(message, x, static_cast<int>(200 * sy), static_cast<int>(210 * sy), true, white);
    DrawBoxText(detail, x, static_cast<int>(234 * sy), static_cast<int>(244 * sy), true, white);
    DrawBoxText(location, x, static_cast<int>(260 * sy), 0, false, white);
    PresentFrame();
  }

  DebugText += Utf8ToWide(DecodeBackslashes(message).c_str());
  DebugText += L"\r\n";
  DebugText += Utf8ToWide(DecodeBackslashes(detail).c_str());
  DebugText += L"\r\n";
  DebugText += Utf8ToWide(DecodeBackslashes(location).c_str());

  LastErrorText = message + "\n" + detail + "\n" + location;

  std::string marker = " -->[";
  if (LocationMapEventId != -1) marker += FormatMessageText("MapEv %d/", LocationMapEventId);
  if (LocationCommonEventId != -1) marker += FormatMessageText(GetMessageText(L"ｺﾓﾝ%d/"), LocationCommonEventId);
  marker += FormatMessageText(GetMessageText(L"%d行]"), LocationLine);
  DebugText += Utf8ToWide(marker.c_str());
  DebugText += L"\r\n";
  DebugWindow::Refresh();

  if (!windowUp) return;  // no window to show it in: nothing to wait for

  // The key wait: a modal screen of its own.
  ++Screen.modalDepth;
  struct Leave {
    ~Leave() { --Screen.modalDepth; }
  } leave;
  DxPumpMessages();
  if (DxPumpMessages() != 0) {
    EndGameFromModal();
    return;
  }
  int holdCount = 0;
  for (;;) {
    PollInput();
    const InputStateRecord& in = InputState;
    if (in.keyHeld[KEY_F12] || in.keyHeld[KEY_F11]) {
      // A reset or reload becomes a request for the scene loop; a full-screen change the
      // function keys make at once.
      RecordModalResetOrReload();
      CallModalFunctionKeys();
      break;
    }
    if (in.decidePressed || in.mouseLeftPressed || in.cancelPressed || in.mouseRightPressed) break;
    if (in.decideHeld || in.mouseLeftHeld || in.cancelHeld || in.mouseRightHeld) {
      if (++holdCount > 10) break;
    } else {
      holdCount = 0;
    }
    CallModalFunctionKeys();
    DxWaitMs(16);
    DxPumpMessages();
    if (DxPumpMessages() != 0) {
      EndGameFromModal();
      return;
    }
  }
  SetDebugFont(sx);
}

namespace {
const GameStateRegistrar kErrorReportReset{"error report", [] {
  GameFolder.clear();
  LastErrorText.clear();
}, game_state::Scope::kGameData};
}  // namespace

#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"

#include <sys/stat.h>

#include <algorithm>

#include <cstdio>
#include <memory>

#include "foundation/debug_text.h"
#include "foundation/debug_window.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "foundation/message_lookup.h"
#include "platform/dx.h"
#include "foundation/modal_input.h"
#include "foundation/save_buffer.h"
#include "foundation/text_codes.h"

std::string GameFolder;
std::string LastErrorText;
ErrorReportHooks ReportHooks;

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
  DxSetDefaultFontFace(LookUpMessage(L"Meiryo"), -1);
  DxSetDefaultFontSize(static_cast<int>(11 * scale));
  DxSetDefaultFontType(2);
  DxSetDefaultFontThickness(scale == 1.0 ? 5 : 8);
}

std::string ProcessingLocation(bool usePublished) {
  return ReportHooks.processingLocation ? ReportHooks.processingLocation(usePublished) : std::string();
}

void ReportError(bool flush, std::string message, std::string detail, std::string location) {
  if (ReportHooks.reportsDropped && ReportHooks.reportsDropped()) return;
  if (ReportHooks.disableMask) ReportHooks.disableMask();
  if (flush) FlushSaveFileWrites();

  message = HideGameFolder(message);
  detail = HideGameFolder(detail);
  location = HideGameFolder(location);

  AppendErrorLog(message.c_str());
  AppendErrorLog(detail.c_str());
  AppendErrorLog(location.c_str());
  AppendErrorLog("--------------------");

  const bool windowUp = DxIsInitialized();
  if ((windowUp && DxIsWindowClosing()) || (ReportHooks.gameEnding && ReportHooks.gameEnding())) {
    if (ReportHooks.endGame) ReportHooks.endGame();
    return;
  }
  if (windowUp && ReportHooks.presentBox) ReportHooks.presentBox(message, detail, location);

  DebugText += Utf8ToWide(DecodeBackslashes(message).c_str());
  DebugText += L"\r\n";
  DebugText += Utf8ToWide(DecodeBackslashes(detail).c_str());
  DebugText += L"\r\n";
  DebugText += Utf8ToWide(DecodeBackslashes(location).c_str());

  LastErrorText = message + "\n" + detail + "\n" + location;

  if (ReportHooks.locationMarker) DebugText += Utf8ToWide(ReportHooks.locationMarker().c_str());
  DebugText += L"\r\n";
  DebugWindow::Refresh();

  if (!windowUp) return;  // no window to show it in: nothing to wait for
  if (ReportHooks.waitForKey) ReportHooks.waitForKey();
}

namespace {
const GameStateRegistrar kErrorReportReset{"error report", [] {
  GameFolder.clear();
  LastErrorText.clear();
}, game_state::Scope::kGameData};
}  // namespace

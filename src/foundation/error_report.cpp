#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"

#include <sys/stat.h>

#include <algorithm>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/debug_text.h"
#include "foundation/debug_window.h"
#include "foundation/format_text.h"
#include "foundation/message_lookup.h"
#include "foundation/modal_input.h"
#include "foundation/save_buffer.h"
#include "foundation/string_helpers.h"
#include "foundation/text_codes.h"
#include "foundation/text_encoding.h"
#include "platform/dx.h"

std::string GameFolder;
std::string LastErrorText;
ErrorReportHooks ReportHooks;

namespace {

constexpr char kErrorLogName[] = "Game_ErrorLog.txt";
// The log's bound: past it, the log keeps its newest part of about half the bound.
constexpr long kErrorLogBound = 4L << 20;

// The last report and how often it came again in a row since. The first kFullRepeats repeats
// are reported in full; from then on a game that makes the same report over and over (a
// command in a loop) gets it counted instead: the count is logged at kFullRepeats * 2, * 4,
// * 8 ... repeats, and the counted ones show no box and wait for no key.
constexpr uint64_t kFullRepeats = 4;
struct RepeatedReport {
  std::string text;
  uint64_t repeats = 0;
};
// Reports held during start-up: the first one waits for the window.
struct HeldReports {
  bool holding = false;
  bool kept = false;
  std::string message, detail, location;
};
HeldReports& Held() {
  static HeldReports held;
  return held;
}

// The reports of this thread while it captures them (CaptureReportsOfThisThread).
thread_local std::vector<CapturedReport>* t_captured = nullptr;

RepeatedReport& LastLogged() {
  static RepeatedReport last;
  return last;
}

// True while a report shown in any scene runs, the reports of its box's key wait included.
bool& InAnyScene() {
  static bool inAnyScene = false;
  return inAnyScene;
}

// Cuts the log to its newest part (from a line's start) when the next bytes would pass the
// bound. The cut log replaces the old one in one rename.
void KeepLogBounded(const std::string& path, size_t adding) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (st.st_size + static_cast<long>(adding) <= kErrorLogBound) return;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return;
  const long keep = kErrorLogBound / 2;
  if (std::fseek(f.get(), -keep, SEEK_END) != 0) return;
  std::string tail(static_cast<size_t>(keep), '\0');
  tail.resize(std::fread(tail.data(), 1, tail.size(), f.get()));
  const size_t line = tail.find("\r\n");
  tail.erase(0, line == std::string::npos ? 0 : line + 2);
  WriteFileAtomically(path, tail);
}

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

// The window is closing or the game is ending: a report is only logged.
bool GameEnding() {
  return (DxIsInitialized() && DxIsWindowClosing()) ||
         (!InAnyScene() && ReportHooks.gameEnding && ReportHooks.gameEnding());
}

void Report(bool flush, std::string message, std::string detail, std::string location, bool inAnyScene);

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
  KeepLogBounded(path, bytes.size());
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

void HoldReports(bool on) { Held().holding = on; }

void ShowHeldReport() {
  HeldReports& held = Held();
  if (!held.kept || held.holding) return;
  held.kept = false;
  if (!DxIsInitialized() || GameEnding()) return;
  if (ReportHooks.disableMask) ReportHooks.disableMask();
  if (ReportHooks.presentBox) ReportHooks.presentBox(held.message, held.detail, held.location);
  LastErrorText = held.message + "\n" + held.detail + "\n" + held.location;
  if (ReportHooks.waitForKey) ReportHooks.waitForKey();
}

void CaptureReportsOfThisThread(std::vector<CapturedReport>* into) { t_captured = into; }

void DeliverReports(const std::vector<CapturedReport>& reports) {
  for (const CapturedReport& r : reports) {
    if (r.systemMessage) {
      ShowSystemMessage(r.message, r.detail);
    } else {
      Report(r.flush, r.message, r.detail, r.location, r.inAnyScene);
    }
  }
}

void ShowSystemMessage(const std::string& caption, const std::string& text) {
  if (t_captured) {
    t_captured->push_back({true, false, caption, text, ""});
    return;
  }
  if (Held().holding) {
    ReportError(false, text, "", "");
    return;
  }
  DxMessageBox(caption, text);
}

void ReportError(bool flush, std::string message, std::string detail, std::string location) {
  Report(flush, std::move(message), std::move(detail), std::move(location), false);
}

void ReportErrorInAnyScene(bool flush, std::string message, std::string detail, std::string location) {
  Report(flush, std::move(message), std::move(detail), std::move(location), true);
}

namespace {
void Report(bool flush, std::string message, std::string detail, std::string location, bool inAnyScene) {
  if (t_captured) {
    t_captured->push_back({false, flush, std::move(message), std::move(detail), std::move(location), inAnyScene});
    return;
  }
  struct AnySceneScope {
    bool outer = InAnyScene();
    ~AnySceneScope() { InAnyScene() = outer; }
  } anyScene;
  InAnyScene() = anyScene.outer || inAnyScene;
  HeldReports& held = Held();
  if (!held.holding) {
    if (ReportHooks.reportsDropped && ReportHooks.reportsDropped(InAnyScene())) return;
    if (ReportHooks.disableMask) ReportHooks.disableMask();
    if (flush) FlushSaveFileWrites();
  }

  message = HideGameFolder(message);
  detail = HideGameFolder(detail);
  location = HideGameFolder(location);

  RepeatedReport& last = LastLogged();
  std::string text = message + "\n" + detail + "\n" + location;
  if (!last.text.empty() && text == last.text) {
    ++last.repeats;
  } else {
    last.text = std::move(text);
    last.repeats = 0;
  }
  if (last.repeats > kFullRepeats) {
    const uint64_t counted = last.repeats / kFullRepeats;
    if (last.repeats % kFullRepeats == 0 && (counted & (counted - 1)) == 0) {
      AppendErrorLog(FormatMessageText(LookUpMessage(L"（同じエラーがさらに %s 回）"),
                                       std::to_string(last.repeats).c_str())
                         .c_str());
    }
    if (ReportHooks.repeatCounted) ReportHooks.repeatCounted();
    if (!held.holding && GameEnding() && ReportHooks.endGame) ReportHooks.endGame();
    return;
  }
  AppendErrorLog(message.c_str());
  AppendErrorLog(detail.c_str());
  AppendErrorLog(location.c_str());
  AppendErrorLog("--------------------");

  if (held.holding) {
    std::fprintf(stderr, "player: start-up report:\n%s\n%s\n%s\n", message.c_str(), detail.c_str(), location.c_str());
    std::fflush(stderr);
    LastErrorText = message + "\n" + detail + "\n" + location;
    if (!held.kept) {
      held.kept = true;
      held.message = message;
      held.detail = detail;
      held.location = location;
    }
    return;
  }

  const bool windowUp = DxIsInitialized();
  if (GameEnding()) {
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
}  // namespace

namespace {
const GameStateRegistrar kErrorReportReset{"error report", [] {
  GameFolder.clear();
  LastErrorText.clear();
  LastLogged() = RepeatedReport();
  Held() = HeldReports();
  InAnyScene() = false;
}, game_state::Scope::kGameData};
}  // namespace

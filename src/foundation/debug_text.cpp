/*
 * Keeps the debug log as a growing wide string plus a list of older chunks, and lets the log be
 * shown, saved and opened. Appenders add to DebugText. MoveDebugTextToChunks retires that string
 * into DebugTextChunks once it is large and drops the oldest chunks past the limit, and
 * ShownDebugText and WholeDebugLog read both parts. SaveDebugLog joins the whole log, writes it to
 * the game folder and hands the file to the desktop opener.
 */
#include "foundation/debug_text.h"
#include "foundation/game_state_reset.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/error_report.h"
#include "foundation/text_encoding.h"
#include "foundation/format_text.h"
#include "foundation/message_lookup.h"
#include "platform/dx.h"

std::wstring DebugText;
int DebugTextChanged = 0;
int DebugWindowOpen = 0;
std::vector<std::wstring> DebugTextChunks;
int DebugTextChunkTotal = 0;

void AppendDebugLine(const std::string& utf8) {
  DebugText += Utf8ToWide(utf8.c_str());
  DebugText += L"\r\n";
  DebugTextChanged = 1;
}

void MoveDebugTextToChunks(size_t chunkSize, size_t limit) {
  if (DebugText.size() >= chunkSize) {
    DebugTextChunkTotal += static_cast<int>(DebugText.size());
    DebugTextChunks.push_back(std::move(DebugText));
    // A moved-from string holds unspecified contents, so clear() makes DebugText empty before new
    // lines arrive.
    DebugText.clear();
  }
  // When a single chunk reaches the limit, it is dropped too, and only DebugText remains.
  while (!DebugTextChunks.empty() && static_cast<size_t>(DebugTextChunkTotal) >= limit) {
    DebugTextChunkTotal -= static_cast<int>(DebugTextChunks.front().size());
    DebugTextChunks.erase(DebugTextChunks.begin());
  }
}

std::wstring ShownDebugText() {
  std::wstring shown;
  if (!DebugTextChunks.empty()) {
    const std::wstring& newest = DebugTextChunks.back();
    // Only the newest chunk's last 2000 characters are taken, because the result is cut to that
    // length below anyway.
    shown = newest.substr(newest.size() > kDebugShownChars ? newest.size() - kDebugShownChars : 0);
  }
  shown += DebugText;
  // The cut is made at the front so that the newest text stays visible.
  if (shown.size() > kDebugShownChars) shown.erase(0, shown.size() - kDebugShownChars);
  return shown;
}

std::wstring WholeDebugLog() {
  std::wstring all;
  for (const std::wstring& c : DebugTextChunks) all += c;
  all += DebugText;
  return all;
}

void ClearDebugText() {
  DebugText.clear();
  DebugTextChunks.clear();
  DebugTextChunkTotal = 0;
}

bool WriteDebugLogFile(const char* utf8) {
  const std::string path = GameFolder + "DebugLog.txt";
  // The file closes itself on the early return; the success path releases it so that fclose's own
  // result can be checked.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) {
    DxMessageBox(LookUpMessage(L"書き込みエラー"),
                 FormatMessageText(LookUpMessage(L"%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"),
                                   "DebugLog.txt"));
    return false;
  }
  // Text mode as on the desktop the log was made for: each "\n" becomes CR LF.
  std::string out;
  for (const char* p = utf8 ? utf8 : ""; *p; ++p) {
    if (*p == '\n') out += '\r';
    out += *p;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
  ok = std::fclose(f.release()) == 0 && ok;
  return ok;
}

bool OpenWithDesktop(const std::string& path) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  // Everything the child needs is made before the fork: it only execs or exits.
  std::string program = "xdg-open";
  // The arguments are built as writable buffers because execvp takes char* pointers.
  std::vector<char> arg0(program.begin(), program.end());
  arg0.push_back('\0');
  std::vector<char> arg1(path.begin(), path.end());
  arg1.push_back('\0');
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The grandchild runs the opener; the child ends at once so nothing is left to reap.
    pid_t grandchild = fork();
    if (grandchild == 0) {
      execvp(argv[0], argv);
      _exit(127);
    }
    // Exit status 0 says only that the grandchild was started; it says nothing about whether
    // xdg-open succeeded.
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  // The wait is retried when a signal interrupts it.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SaveDebugLog() {
  std::wstring all = WholeDebugLog();
  // The log holds CR LF line ends; turning them into "\n" first lets WriteDebugLogFile add one CR
  // per line instead of doubling them.
  all = ReplaceAllW(all, L"\r\n", L"\n");
  if (!WriteDebugLogFile(WideToUtf8(all.c_str()))) return;
  OpenWithDesktop(GameFolder + "DebugLog.txt");
  // The note goes through the ordinary report path with flush set, so it normally reaches the
  // error log and the debug text as well.
  ReportError(true, LookUpMessage(L"デバッグウィンドウの内容をDebugLog.txtにセーブしました"), "", "");
}

namespace {
// This registrar passes no scope, unlike the debug window's; it empties the log and resets both
// window flags.
const GameStateRegistrar kDebugTextReset{"debug text", [] {
  ClearDebugText();
  DebugTextChanged = 0;
  DebugWindowOpen = 0;
}};
}  // namespace

#include "sound_input/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/bounded_work.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/function_key_options.h"
#include "foundation/read_limits.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "sound_input/game_ini_merge.h"
#include "sound_input/game_ini_settings.h"

namespace {

// atoi's reading of a number, held to the int32 range instead of overflowing.
int32_t Number(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

enum class Take { kStartLine, kLine, kChars, kRest };

// The characters after the first occurrence of `key`; false when the key is not there.
bool Find(const std::string& text, const char* key, Take take, size_t count, std::string* value) {
  const std::string k = key;
  if (text.size() < k.size()) return false;
  const size_t at = text.find(k);
  if (at == std::string::npos) return false;
  const size_t from = at + k.size();
  switch (take) {
    case Take::kStartLine: {
      const size_t lf = text.find('\n');
      *value = lf != std::string::npos && lf > from ? text.substr(from, lf - from) : text.substr(from);
      return true;
    }
    case Take::kLine: {
      // Up to the line's end; only a carriage return before it is dropped.
      const size_t lf = text.find('\n', from);
      std::string line = text.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      *value = line;
      return true;
    }
    case Take::kChars: *value = text.substr(from, count); return true;
    case Take::kRest: *value = text.substr(from); return true;
  }
  return false;
}

// The size report of a settings file past its limit: "too large", never "no access".
std::string TooLargeText() {
  return FormatMessageText(GetMessageText(L"■ファイルが大きすぎるため読み込めません（上限 %s バイト）"),
                           std::to_string(ReadLimitOf(ReadKind::kSettings).maxBytes).c_str());
}

std::string ReadFileText(const std::string& path) {
  std::vector<uint8_t> bytes;
  const BoundedReadResult read = ReadBoundedFile(path, ReadKind::kSettings, bytes, LinkRule::kRefuse);
  if (read == BoundedReadResult::kTooLarge) ReportError(true, TooLargeText(), path, "");
  if (read != BoundedReadResult::kRead) return "";
  std::string text(bytes.begin(), bytes.end());
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

// The ranges the player writes its settings in; a value read out of range goes back in range.
int32_t InRange(int32_t v, int32_t low, int32_t high) { return std::clamp(v, low, high); }
// The debug window's remembered size: -1 (none) or a size a window can have.
int32_t WindowSize(int32_t v) { return v < 0 ? -1 : std::min(v, 32767); }

// Whether the player may replace the user's file: only a regular file (never a link, a FIFO
// or a folder) that its owner may read and write. A file that is not there may be created.
// kTooLarge: a file past the settings limit, left as it is.
enum class Replace { kCreate, kMerge, kLeave, kTooLarge };
Replace MayReplace(const std::string& path, std::string* user, mode_t* mode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Replace::kCreate : Replace::kLeave;
  if (!S_ISREG(st.st_mode) || (st.st_mode & S_IRUSR) == 0 || (st.st_mode & S_IWUSR) == 0) return Replace::kLeave;
  std::vector<uint8_t> bytes;
  const BoundedReadResult read = ReadBoundedFile(path, ReadKind::kSettings, bytes, LinkRule::kRefuse);
  if (read == BoundedReadResult::kTooLarge) return Replace::kTooLarge;
  if (read != BoundedReadResult::kRead) return Replace::kLeave;
  user->assign(bytes.begin(), bytes.end());
  *mode = st.st_mode & 07777;
  return Replace::kMerge;
}


}  // namespace

std::string GameIniPath() { return GameFolder + "Game.ini"; }

int32_t ReadGameIniText(const std::string& text, int32_t* start, int32_t* softMode, int32_t* windowMode,
                        int32_t* seAndBgm, int32_t* frameSkip) {
  int32_t bits = 0;
  std::string v;
  auto number = [&](const char* key, Take take, size_t count, int32_t fallback, int32_t found) {
    if (!Find(text, key, take, count, &v)) return fallback;
    bits |= found;
    return Number(v);
  };
  auto bit = [](int n) { return int32_t{1} << n; };
  if (start) *start = number("Start=", Take::kStartLine, 0, 0, bit(23));
  if (softMode) *softMode = number("SoftModeFlag=", Take::kChars, 1, 0, bit(26));
  if (windowMode) {
    *windowMode = number("WindowModeFlag=", Take::kChars, 2, 1, bit(24));
    if (seAndBgm) *seAndBgm = number("SEandBGM=", Take::kChars, 1, 3, bit(25));
  }
  if (frameSkip) *frameSkip = number("FrameSkip=", Take::kChars, 1, 0, bit(29));
  GameIni.ProxyHost = Find(text, "Proxy=", Take::kLine, 0, &v) ? (bits |= bit(6), v) : std::string();
  GameIni.ProxyPort = Find(text, "ProxyPort=", Take::kLine, 0, &v) ? (bits |= bit(7), v) : std::string();
  FunctionKeyOptions& f = FunctionKeySettings;
  f.ScreenShotFlag = number("ScreenShotFlag=", Take::kChars, 1, 1, bit(8));
  f.F12Reset = number("F12_Reset=", Take::kChars, 1, 1, bit(9));
  GameIni.DisplayNumber = number("Display_Number=", Take::kChars, 1, 0, bit(10) | bit(11));
  GameIni.OldDirectXUse = number("Old_DirectX_Use=", Take::kChars, 1, 0, bit(13) | bit(14));
  f.ClipBoardUse = number("ClipBoard_Use=", Take::kChars, 1, 1, bit(15) | bit(16));
  GameIni.MainTextToClipBoard = number("MainText_to_ClipBoard=", Take::kChars, 1, 0, bit(17) | bit(18));
  f.SelectedTextToClipBoardF2 = number("SelectedText_to_ClipBoard_F2=", Take::kChars, 1, 0, bit(19) | bit(20));
  f.DebugWindowWidth = number("DebugWindow_Width=", Take::kRest, 0, -1, bit(21) | bit(12));
  f.DebugWindowHeight = number("DebugWindow_Height=", Take::kRest, 0, -1, bit(22) | bit(3));
  if (Find(text, "DebugWindow_ShowBootText=", Take::kRest, 0, &v)) {
    const int32_t shown = Number(v);
    bits |= bit(4) | bit(5);
    if (shown < 0) {
      bits |= bit(27) | bit(0);
    } else if (shown <= 1) {
      bits |= bit(27) | bit(0) | bit(28) | bit(1) | bit(30) | bit(2);
    } else {
      bits |= bit(28) | bit(1);
    }
    f.DebugWindowShowBootText = shown < 0 ? 0 : shown > 1 ? 1 : shown;
  } else {
    f.DebugWindowShowBootText = 1;
  }
  return bits;
}

int32_t ReadGameIni(int32_t* start, int32_t* softMode, int32_t* windowMode, int32_t* seAndBgm, int32_t* frameSkip) {
  return ReadGameIniText(ReadFileText(GameIniPath()), start, softMode, windowMode, seAndBgm, frameSkip);
}

std::string GameIniText(int32_t start, int32_t softMode, int32_t frameSkip) {
  const FunctionKeyOptions& f = FunctionKeySettings;
  std::string text = FormatMessageText(
      GetMessageText(L"[DEFAULT]\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし "
                     L"1:SEのみ 2:BGMのみ 3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\n"
                     L"F12_Reset=%d\nDisplay_Number=%d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\n"
                     L"MainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n"),
      start, InRange(softMode, 0, 1), InRange(GameIni.WindowModeFlag, -1, 1), InRange(GameIni.SEandBGM, 0, 3),
      InRange(frameSkip, 0, 2), GameIni.ProxyHost.c_str(), GameIni.ProxyPort.c_str(), InRange(f.ScreenShotFlag, 0, 1),
      InRange(f.F12Reset, 0, 1), InRange(GameIni.DisplayNumber, 0, 9), InRange(GameIni.OldDirectXUse, 0, 1),
      InRange(f.ClipBoardUse, 0, 1), InRange(GameIni.MainTextToClipBoard, 0, 1),
      InRange(f.SelectedTextToClipBoardF2, 0, 1));
  const int32_t width = WindowSize(f.DebugWindowWidth), height = WindowSize(f.DebugWindowHeight);
  if (width != -1 && height != -1) {
    text += FormatMessageText("DebugWindow_Width=%d\nDebugWindow_Height=%d\n", width, height);
  }
  text += FormatMessageText("DebugWindow_ShowBootText=%d\n", InRange(f.DebugWindowShowBootText, 0, 1));
  // The file keeps Windows line ends.
  std::string crlf;
  crlf.reserve(text.size() + 32);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

bool WriteGameIni(int32_t start, int32_t frameSkip) {
  const std::string path = GameIniPath();
  std::string user;
  mode_t mode = 0644;
  const Replace replace = MayReplace(path, &user, &mode);
  if (replace == Replace::kTooLarge) {
    DxMessageBox(GetMessageText(L"書き込みエラー"), TooLargeText() + "\r\nGame.ini");
    return false;
  }
  if (replace != Replace::kLeave) {
    int32_t soft = GameIni.SoftModeFlag;
    if (soft == -1) {
      // Keep what the file says; the other settings are not read again.
      const std::string text = user.substr(0, user.find('\0'));
      std::string v;
      soft = Find(text, "SoftModeFlag=", Take::kChars, 1, &v) ? Number(v) : 0;
    }
    const std::string fresh = GameIniText(start, soft, frameSkip);
    const std::string text = replace == Replace::kCreate ? fresh : MergeGameIniText(user, fresh);
    // A file that already says this is left as it is: nothing to write, nothing to wait for.
    if (replace == Replace::kMerge && text == user) return true;
    // On a thread of its own, waited for a bounded time: a folder that stopped answering
    // never holds the way out. A write that does not end is reported as one that failed.
    const bool keepMode = replace == Replace::kMerge;
    const std::optional<bool> written = RunWithinBound<bool>(
        [path, text, keepMode, mode] {
          if (WriteFileAtomically(path, text) != AtomicWriteResult::kWritten) return false;
          if (keepMode) ::chmod(path.c_str(), mode);  // the user's permissions stay
          return true;
        },
        kFileWriteWaitBound);
    if (written.value_or(false)) return true;
  }
  DxMessageBox(GetMessageText(L"書き込みエラー"),
               GetMessageText(L"Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"));
  return false;
}

/*
 * Shows the engine's own state on each drawn frame. info_overlay::Draw counts drawn frames into
 * whole seconds, lets a scale-change notice take over the window title, then sets the title by the
 * display's info mode and, in test play with F8 held, draws the debug data panel over the frame.
 * All state is in one InfoOverlayRecord that is reset with the game data. lastShownInfoMode ties
 * the steps together: the title code and the notice compare the current mode against the one
 * stored at the end of the last Draw, and -1 forces a rewrite.
 */
#include "scene/info_overlay.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "display/display_state.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/replay.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_links.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/event_runner.h"
#include "interpreter/parallel_common_event.h"
#include "map/game_map.h"
#include "messages/message_table.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/input.h"
#include "sound_input/sound_manager.h"

namespace {

// The notice's length after each scale change, in ms.
constexpr int64_t kNoticeMs = 3500;
constexpr int kQualityKeyAllowedByte = 23;
constexpr int kMostBarMarks = 21;

struct EventChainStep {
  int32_t mapEventId = -1;     // -1: not a map event
  int32_t commonEventId = -1;  // -1: not a common event
  int32_t line = 0;            // the line shown (one back while it waits on a called event)
};
struct ParallelCommonStep {
  int32_t commonEventId = 0;
  int32_t line = 0;
};

// The line an interpreter shows: one back while it waits on a called event.
int32_t ShownLine(const Game_EventInterpreter& in) { return in.child ? in.line - 1 : in.line; }

// Keeps only parallel common events whose interpreter exists and has commands; the line is the raw
// line, not ShownLine.
std::vector<ParallelCommonStep> RunningParallelCommons() {
  std::vector<ParallelCommonStep> steps;
  for (const ParallelCommonEvent& p : LiveEventRunner().parallelCommonEvents)
    if (p.interpreter && p.interpreter->Commands()) steps.push_back({p.interpreter->commonEventId, p.interpreter->line});
  return steps;
}

// The root interpreter's chain from the root down, empty while it runs nothing.
std::vector<EventChainStep> RunningChain() {
  std::vector<EventChainStep> steps;
  const Game_EventInterpreter* in = &RootInterpreter();
  if (!in->Commands()) return steps;
  // Follows the child links, so the root comes first and the deepest called event last.
  for (; in; in = in->child.get()) steps.push_back({in->mapEventId, in->commonEventId, ShownLine(*in)});
  return steps;
}

InfoOverlayRecord overlay;

const GameStateRegistrar kOverlayReset{"info overlay", [] { overlay = InfoOverlayRecord{}; },
                                       game_state::Scope::kGameData};

std::string Str(const std::string* s) { return s ? *s : std::string(); }

// The cursor-lock hint appears only when MouseClipAllowed is exactly 1.
bool CursorLockShown() { return Screen.MouseClipAllowed == 1; }
const char* OnOff() { return Screen.MouseClipOption == 1 ? "ON" : "OFF"; }

std::string PlainTitle() {
  const std::string soft = GameIni.SoftModeFlag >= 1 ? GetMessageText(L"【ソフトウェアモード】") : "";
  const std::string title = Str(GameBasicSettings.GameTitle), plus = Str(GameBasicSettings.TitlePlus);
  if (CursorLockShown())
    return MessageF(L"%s%s 　%s　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]", title.c_str(), plus.c_str(),
                    soft.c_str(), OnOff());
  return MessageF(L"%s%s 　%s　 F4:画面変更 / F8:情報変更", title.c_str(), plus.c_str(), soft.c_str());
}

// The clamp makes an out-of-range mode show the nearest name.
std::string QualityName(int mode) {
  static const wchar_t* const kNames[] = {L"高スペック用/なめらか", L"中スペック用/ノーマル", L"低スペック用/ガクガク"};
  return GetMessageText(kNames[std::clamp(mode, 0, 2)]);
}

// Each call also stores CommandsThisFrame in a five-slot ring and shows the largest of the five in
// thousands with one decimal, e.g. 12345 gives "12.3k". The draw time is split the same way, e.g.
// 16789 µs gives "16.7".
std::string TestPlayRateTitle() {
  const std::array<int64_t, 5>& updates = FrameClock.updateTimesUs;
  const int64_t drawUs = FrameClock.drawTimeUs;
  static const char* const kSkip[] = {"NoSkip", "Skipx2", "Skipx3"};
  const int quality = std::clamp(LiveScreenSound.QualityMode, 0, 2);
  int mx = InputState.MouseX, my = InputState.MouseY;
  GameDisplay.MapMousePoint(&mx, &my);
  // Mouse coordinates are divided by ScreenScale only when it is 2 or more.
  const int divisor = ScreenScale < 2 ? 1 : ScreenScale;
  overlay.commandCounts[size_t(overlay.commandCountIndex)] = CommandsThisFrame;
  overlay.commandCountIndex = (overlay.commandCountIndex + 1) % 5;
  int most = 0;
  for (int c : overlay.commandCounts) most = std::max(most, c);
  return MessageF(L"FPS[描画%d=%I64d.%I64dms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s",
                  overlay.lastSecondCount, static_cast<long long>(drawUs / 1000),
                  static_cast<long long>(drawUs % 1000 / 100), kSkip[quality], LiveScreenSound.InternalFps,
                  mx / divisor, my / divisor, DxGetImageCount(), most / 1000, most % 1000 / 100,
                  FormatUpdateTime(updates).c_str());
}

// Returns without touching the title while mode, frame rate, internal rate and quality all match
// what was shown last. lastShownInfoMode itself is stored by Draw.
void ShowRateTitleOutsideTestPlay() {
  const int internal = LiveScreenSound.InternalFps;
  const int quality = LiveScreenSound.QualityMode;
  if (overlay.lastShownInfoMode == InfoMode() && overlay.lastShownDrawn == overlay.lastSecondCount &&
      overlay.lastShownInternal == internal && overlay.lastShownQuality == quality)
    return;
  const std::string name = QualityName(quality);
  const std::string hint = SystemBasicByte(kQualityKeyAllowedByte) >= 1 ? GetMessageText(L"(F5で変更)") : "";
  if (CursorLockShown())
    DxSetWindowTitle(MessageF(L"[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更 / F9:カーソルロック[%s]",
                              overlay.lastSecondCount, internal, name.c_str(), hint.c_str(), OnOff()));
  else
    DxSetWindowTitle(MessageF(L"[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更", overlay.lastSecondCount, internal,
                              name.c_str(), hint.c_str()));
  overlay.lastShownDrawn = overlay.lastSecondCount;
  overlay.lastShownInternal = internal;
  overlay.lastShownQuality = quality;
}

// Mode 0 rewrites the plain title only if the last frame showed another mode.
// kInfoModeRebuildTitle forces the rewrite and then settles to 0. Modes 1 and kInfoModeRateLine
// both settle to 1.
void UpdateTitle() {
  const int mode = InfoMode();
  if ((mode == 0 && overlay.lastShownInfoMode != 0) || mode == kInfoModeRebuildTitle) {
    DxSetWindowTitle(PlainTitle());
    SetInfoMode(0);
  } else if (mode == 1 || mode == kInfoModeRateLine) {
    if (TestPlayFlag != 0) {
      SetInfoMode(1);
      // In test play the rate title is rebuilt only when the frame count of the open second is a
      // multiple of 5.
      if (overlay.openSecondCount % 5 == 0) DxSetWindowTitle(TestPlayRateTitle());
    } else {
      ShowRateTitleOutsideTestPlay();
      SetInfoMode(1);
    }
  }
}

// Setting lastShownInfoMode to -1 makes the next title update rewrite its text, since -1 matches
// no mode.
void StopNotice() {
  if (overlay.noticeSeconds != 0) {
    overlay.noticeSeconds = 0;
    overlay.lastShownInfoMode = -1;
  }
}

// The notice after a change of the window scale. True while it holds the frame (nothing
// else of the overlay is drawn).
bool ShowScaleNotice(int64_t now) {
  double sx = 1.0, sy = 1.0;
  DxGetWindowScale(&sx, &sy);
  // A new scale restarts the countdown. lastScale starts at 0, so the first call always counts as
  // a change.
  if (sx != overlay.lastScale) {
    overlay.noticeDeadlineMs = now + kNoticeMs;
    overlay.lastScale = sx;
  }
  // No notice is shown at scale 1.
  if (now >= overlay.noticeDeadlineMs || sx == 1.0) {
    StopNotice();
    return false;
  }
  // A mode change during the notice ends it: the deadline becomes now and noticeSeconds -1, so the
  // next call's StopNotice clears it.
  if (InfoMode() != overlay.lastShownInfoMode) {
    overlay.noticeDeadlineMs = now;
    overlay.noticeSeconds = -1;
    return false;
  }
  // Example: 3500 ms left gives 3, and 999 ms left gives 0.
  const int seconds = static_cast<int>((overlay.noticeDeadlineMs - now) / 1000);
  // The title is rewritten only when the whole second changes.
  if (seconds == overlay.noticeSeconds) return seconds >= 1;
  overlay.noticeSeconds = seconds;
  DxSetWindowTitle(MessageF(
      L"画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで %d 秒]", seconds));
  // While at least one second is left the notice holds the frame; at 0 it hands the frame back in
  // the same call.
  if (seconds >= 1) return true;
  overlay.lastShownInfoMode = -1;  // the plain title comes back with this frame
  return false;
}

// ---- The debug data panel (test play, F8 held) ------------------------------------------

struct PanelPen {
  double sx = 1.0, sy = 1.0;
  // Rows below the screen are left out: the lists can be far longer than the screen.
  void Text(int x, int y, const std::string& text, uint32_t colour) const {
    // Culls by the scaled top edge only; the x position is not checked.
    const int top = static_cast<int>(y * sy);
    if (top >= ScreenHeight) return;
    DxDrawText(static_cast<int>(x * sx), top, text, colour);
  }
};

const uint32_t kLabel = DxPackColor(255, 120, 120);
const uint32_t kValue = DxPackColor(255, 255, 255);

// The loaded sounds of the three lists: numbers below the count whose handle is set. The
// handle tables are keyed by number, so a count that a reload changed never reads past
// them.
template <typename Visit>
void ForEachLoadedSound(const std::array<int, 3>& counts, Visit visit) {
  // Kinds 0 to 2; the numbers are sorted so the listing does not depend on the handle table's
  // order.
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<int32_t> numbers;
    for (const auto& [number, handle] : LiveSoundManager.handleByNumber[kind])
      if (number >= 0 && number < counts[size_t(kind)] && handle != 0) numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    for (int32_t n : numbers) visit(kind, n);
  }
}

// Dims the whole frame, then draws the counts line and the parallel, chain, picture and sound
// lists down the left, the loaded sprites in a column at x 320, and picture ids in a darker band
// from y 300. Coordinates are unscaled and multiplied by the pen.
void DrawPanel(const PanelPen& pen) {
  DxSetDrawTint(255, 255, 255);
  DxSetBlendMode(DX_BLEND_ALPHA, 180);
  DxDrawRect(0, 0, ScreenWidth, ScreenHeight, DxPackColor(0, 0, 0), 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  SetDebugFont(pen.sx);

  // The header's sound count is checked against the database's counts of types 1 to 3, while the
  // list below uses the runtime list counts.
  const std::array<int, 3> databaseCounts{SystemDatabase.DataCount(1), SystemDatabase.DataCount(2),
                                          SystemDatabase.DataCount(3)};
  int loaded = 0;
  ForEachLoadedSound(databaseCounts, [&](int, int32_t) { ++loaded; });
  const int map = GameMap.mapId;
  pen.Text(0, 0,
           MessageF(L"[デバッグデータ]　　[ピクチャ %d(画像数%d)] ｽﾌﾟﾗｲﾄ数 %d / [音声数 %d]/ 現在マップ %d",
                    GamePictures.count, static_cast<int>(PictureImageCache.size()), DxGetImageCount(), loaded, map),
           kLabel);

  int y = 22;
  pen.Text(0, y, GetMessageText(L"[実行中並列コモン]"), kLabel);
  int x = SystemLanguage == 1 ? 160 : 120;
  {
    char item[48];
    for (const ParallelCommonStep& p : RunningParallelCommons()) {
      // Wraps to x 0 on the next row once x passes the screen width minus 50.
      if (x > ScreenWidth - 50) {
        x = 0;
        y += 12;
      }
      std::snprintf(item, sizeof item, "%d(%d),", p.commonEventId, p.line);
      pen.Text(x, y, item, kValue);
      x += 60;
    }
  }

  y += 15;
  pen.Text(0, y, GetMessageText(L"[実行中イベント]"), kLabel);
  {
    std::string row;
    // Four chain steps per row: the first row starts at x 120 beside the label, and later rows
    // start at 10.
    int rowX = 120, items = 0;
    for (const EventChainStep& step : RunningChain()) {
      const std::string ev = step.mapEventId >= 0 ? "Ev" : "";
      const std::string evId = step.mapEventId >= 0 ? std::to_string(step.mapEventId) : "";
      const std::string common = step.commonEventId >= 0 ? GetMessageText(L" ｺﾓﾝ") : "";
      const std::string commonId = step.commonEventId >= 0 ? std::to_string(step.commonEventId) : "";
      if (!row.empty()) row += " -> ";
      row += MessageF(L"<%s%s%s%s %d行>", ev.c_str(), evId.c_str(), common.c_str(), commonId.c_str(), step.line);
      if (++items % 4 == 0) {
        pen.Text(rowX, y, row, kValue);
        row.clear();
        rowX = 10;
        y += 12;
      }
    }
    if (!row.empty()) pen.Text(rowX, y, row, kValue);
  }

  y += 22;
  pen.Text(0, y, GetMessageText(L"[読込ピクチャ]"), kLabel);
  for (const PictureImageEntry& e : PictureImageCache) pen.Text(0, y += 12, e.name, kValue);

  y += 12;
  pen.Text(0, y, GetMessageText(L"[読込サウンド]"), kLabel);
  const std::array<int, 3> listCounts{GameRuntimeSettings.bgmListCount, GameRuntimeSettings.bgsListCount,
                                      GameRuntimeSettings.seListCount};
  ForEachLoadedSound(listCounts, [&](int kind, int32_t n) {
    // kind + 1 picks database type 1 to 3; the name is field 0 of entry n.
    pen.Text(0, y += 12, SystemDatabase.ReadString(kind + 1, n, 0), kValue);
  });
  for (const auto& cache : LiveSoundManager.nameCache)
    for (const auto& [name, handle] : cache) pen.Text(0, y += 12, name, kValue);

  // The sprite column starts at a fixed y, independent of how long the left lists run.
  pen.Text(320, 62, GetMessageText(L"[読込スプライト]"), kLabel);
  int spriteY = 76;
  for (const auto& [name, index] : ImageCache.index) {
    pen.Text(320, spriteY, name, kValue);
    spriteY += 12;
  }

  DxSetBlendMode(DX_BLEND_ALPHA, 120);
  DxDrawRect(0, static_cast<int>(300 * pen.sy), ScreenWidth, ScreenHeight, DxPackColor(0, 0, 0), 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  int idX = 0, idY = 322, index = 0;
  char id[24];
  for (const Game_Picture& p : GamePictures.pictures) {
    std::snprintf(id, sizeof id, "%d,", p.id);
    pen.Text(idX, idY, id, kValue);
    idX += 60;
    // The wrap comes after index 10, so the first row holds 11 ids and each later row 10.
    if (index % 10 == 0 && index != 0) {
      idX = 0;
      idY += 12;
    }
    ++index;
  }
}

// Only for screens wider than 1280: the scale is 1 over the window scale (at least 1), capped at
// ScreenWidth/640. E.g. width 1920 and window scale 0.5 give 2.0, under a cap of 3.
PanelPen PanelScale() {
  PanelPen pen;
  if (ScreenWidth > 1280) {
    double wx = 1.0, wy = 1.0;
    DxGetWindowScale(&wx, &wy);
    const double cap = ScreenWidth / 640;
    pen.sx = std::min(wx > 0 ? std::max(1.0, 1.0 / wx) : 1.0, cap);
    pen.sy = std::min(wy > 0 ? std::max(1.0, 1.0 / wy) : 1.0, cap);
  }
  return pen;
}

}  // namespace

// Uses the largest of the five times, e.g. 12345 µs gives "12.3ms". For m = 30 the bar has ten "|"
// for 0 to 9, "■" at 12, 15, 18, 21 and 24, and no star, since i stops at 29.
std::string FormatUpdateTime(const std::array<int64_t, 5>& updateUs) {
  int64_t u = 0;
  for (int64_t t : updateUs) u = std::max(u, t);
  const int64_t m = u / 1000;
  std::string text = FormatMessageText("%I64d.%I64d", static_cast<long long>(m),
                                       static_cast<long long>((u - m * 1000) / 100));
  text += "ms";
  const std::string square = GetMessageText(L"■");
  const std::string star = GetMessageText(L"★");
  int marks = 0;
  for (int64_t i = 0; i < m && marks < kMostBarMarks; ++i) {
    if (i < 10) {
      text += "|";
      ++marks;
    } else if (i <= 25) {
      if (i % 3 == 0) {
        text += square;
        ++marks;
      }
    } else if (i % 5 == 0) {
      text += star;
      ++marks;
    }
  }
  return text;
}

// Counts 60 frames per second: 3,600,000 frames give "16:40:00". Negative input shows as zero, and
// hours past 99 widen the field.
std::string FormatReplayTime(int playedFrames) {
  const int frames = std::max(0, playedFrames);
  char text[32];
  std::snprintf(text, sizeof text, "%.2i:%.2i:%.2i", frames / 216000, frames % 216000 / 3600, frames % 3600 / 60);
  return text;
}

void info_overlay::ResetCount() { overlay.countedThisPass = 0; }

void info_overlay::Draw() {
  const int64_t now = DxGetTickMs64();
  // Counts at most one frame per scene pass, however often Draw runs before the next ResetCount.
  if (overlay.countedThisPass == 0) {
    ++overlay.openSecondCount;
    overlay.countedThisPass = 1;
  }
  if (overlay.secondStartMs < 0) overlay.secondStartMs = now;
  // When the notice holds the frame, nothing after it runs, including the second's rollover.
  if (ShowScaleNotice(now)) return;
  if (now - overlay.secondStartMs >= 1000) {
    overlay.lastSecondCount = overlay.openSecondCount;
    overlay.openSecondCount = 0;
    overlay.secondStartMs = now;
  }
  // Fixed, unscaled position and colour for the replay clock.
  if (ReplayPlaying)
    DxDrawText(530, 460, FormatReplayTime(LiveReplay.playedFrames), DxPackColor(235, 235, 255));
  UpdateTitle();
  if (TestPlayFlag != 0 && InputState.F8 != 0) DrawPanel(PanelScale());
  LiveScreenSound.DrawnFps = overlay.lastSecondCount;
  // Stored last, so the next frame's title update and notice compare against this frame's mode.
  overlay.lastShownInfoMode = InfoMode();
}

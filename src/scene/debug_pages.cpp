/*
 * Draws the test-play debug pages over a frozen copy of the screen: a paged list of pictures, each
 * with its details and a miniature of where it is drawn, and a page of variables laid out in
 * columns that scroll sideways. Each page runs its own modal loop: draw, then poll once per
 * NextPoll until a key changes the page (the outer loop redraws) or closes it. Page positions live
 * in LiveDebugPages, which outlasts an opening, can be read and set from outside and is reset with
 * the game data. A PageFrame brackets each page, so the modal depth and font are put back on every
 * return.
 */
#include "scene/debug_pages.h"

#include <algorithm>
#include <cstdio>

#include "display/error_box.h"
#include "display/modal_screen.h"
#include "display/present.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/modal_input.h"
#include "foundation/string_helpers.h"
#include "gamedata/database.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_links.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "map/character_sprite.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "sound_input/input.h"
#include "text/text_codes.h"

namespace {
// Where each page was left, so a page reopens where it was closed.
DebugPageState LiveDebugPages;
}  // namespace

const DebugPageState& DebugPagePositions() { return LiveDebugPages; }
void SetDebugPagePositions(const DebugPageState& positions) { LiveDebugPages = positions; }

namespace {

// Puts both pages back at their start whenever game data is reset.
const GameStateRegistrar kDebugPagesReset{"debug pages", [] { LiveDebugPages = DebugPageState{}; },
                                          game_state::Scope::kGameData};

constexpr int kTextCutBytes = 150;
constexpr int kValueCutBytes = 32;
constexpr int kColumnWidth = 320;
constexpr int kRowHeight = 10;
// Polls a key must be held before it repeats; at the 16 ms wait per poll, 12 polls is about 0.2 s
// and 30 about 0.5 s.
constexpr int kHoldPolls = 12;
constexpr int kVariableHoldPolls = 30;
constexpr int32_t kPropertyUnderMouse = 8;

uint32_t Rgb(int r, int g, int b) { return DxPackColor(r, g, b); }

// The page's scale on a large screen shown in a small window.
void PageScale(int widthPerUnit, double* sx, double* sy) {
  *sx = *sy = 1.0;
  // Screens 1280 wide or less are never scaled.
  if (ScreenWidth <= 1280) return;
  double wx = 1.0, wy = 1.0;
  DxGetWindowScale(&wx, &wy);
  // Integer division before widening: 1920 wide with 800 per unit gives a cap of 2, so a window at
  // half size (wx 0.5) gets 1 / 0.5 = 2, and one at a quarter is still held to 2; the scale never
  // falls below 1.
  const double cap = ScreenWidth / widthPerUnit;
  *sx = std::min(wx > 0 ? std::max(1.0, 1.0 / wx) : 1.0, cap);
  *sy = std::min(wy > 0 ? std::max(1.0, 1.0 / wy) : 1.0, cap);
}

// The frozen frame a page draws over, with the page's modal bookkeeping: made when a page
// opens, released when it closes.
class PageFrame {
 public:
  // Raises the modal depth and captures the current screen; when no image can be made (handle 0 or
  // less) the page is drawn without the frozen backdrop.
  explicit PageFrame(double sx) {
    ++SceneRequests.modalDepth;
    frozen_ = DxMakeScreen(ScreenWidth, ScreenHeight, 0);
    if (frozen_ > 0) DxCopyScreenToImage(frozen_);
    DxSetDrawTint(255, 255, 255);
    SetDebugFont(sx);
  }
  // Undoes the constructor; since frames are locals, this runs on every way out of a page.
  ~PageFrame() {
    if (frozen_ > 0) DxDeleteImage(frozen_);
    DxSetDefaultFontSize(LiveScreenSound.messageFontSize);
    --SceneRequests.modalDepth;
  }
  PageFrame(const PageFrame&) = delete;
  PageFrame& operator=(const PageFrame&) = delete;

  // Starts each redraw: the frozen frame copied opaquely, then darkened by black at alpha 190 so
  // the page text reads over it.
  void Begin() const {
    DxSetBlendMode(DX_BLEND_NONE, 255);
    if (frozen_ > 0) DxDrawImage(0, 0, frozen_, 0);
    DxSetBlendMode(DX_BLEND_ALPHA, 190);
    DxDrawRect(0, 0, ScreenWidth, ScreenHeight, Rgb(0, 0, 0), 1);
    DxSetBlendMode(DX_BLEND_NONE, 255);
  }
  // Waits one poll: false when the window is closing (the game then ends in order) or
  // nobody is at the keys (an unattended run's keys stay the same for the whole pass, so
  // the page is shown once and left).
  static bool NextPoll() {
    if (ErrorBoxUnattended()) return false;
    DxWaitMs(16);
    // A nonzero answer from the message pump means the window is closing.
    if (DxPumpMessages() != 0) {
      EndGameFromModal();
      return false;
    }
    // Refreshes InputState so the caller sees this poll's keys.
    PollModalKeys();
    return true;
  }

 private:
  int frozen_ = -1;
};

// Rows are 9 pixels only with 16-pixel system tiles at screen scale 1; otherwise 10.
int LineHeight() { return SystemTileSize() == 16 && ScreenScale == 1 ? 9 : 10; }

// Each part is empty when its field is -1, so all -1 gives an empty label; the map number appears
// only when the map event is set, whatever at[0] holds.
std::string Location(const std::array<int32_t, 4>& at) {
  // at: map, map event, common event, line
  std::string map, mapNumber, ev, evNumber, common, commonNumber, slash, line, lineWord;
  if (at[1] != -1) {
    map = " Map";
    mapNumber = std::to_string(at[0]);
    ev = " Ev";
    evNumber = std::to_string(at[1]);
  }
  if (at[2] != -1) {
    common = GetMessageText(L" コモン");
    commonNumber = std::to_string(at[2]);
  }
  if (at[3] != -1) {
    slash = " / ";
    line = std::to_string(at[3]);
    lineWord = GetMessageText(L"行 ");
  }
  return FormatMessageText("%s%s%s%s%s%s%s%s%s", map.c_str(), mapNumber.c_str(), ev.c_str(), evNumber.c_str(),
                           common.c_str(), commonNumber.c_str(), slash.c_str(), line.c_str(), lineWord.c_str());
}

// Kinds outside -1 to 2 give an empty label.
std::string LinkKind(int kind) {
  switch (kind) {
    case -1: return GetMessageText(L"影");
    case 0: return GetMessageText(L"裏");
    case 1: return GetMessageText(L"表");
    case 2: return GetMessageText(L"ピ");
    default: return "";
  }
}

std::string AnchorName(int anchor) {
  // Anchors outside 0 to 6 give an empty name.
  static const wchar_t* const kNames[] = {L"左上", L"中心", L"左下", L"右上", L"右下", L"中央上", L"中央下"};
  return anchor >= 0 && anchor < 7 ? GetMessageText(kNames[anchor]) : "";
}

// File pictures show their source name; text is cut first, optionally stripped, decoded, and each
// newline written as a literal backslash-n so the entry stays on one row.
std::string EntryName(const Game_Picture& p, bool stripped) {
  if (!p.isText) return p.sourceName;
  std::string text = CutTextBytes(p.text.SourceText, kTextCutBytes);
  if (stripped) text = StripEscapes(text);
  text = DecodeTextCodes(text);
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::vector<int32_t> ListedPictures(const std::vector<int32_t>* filter) {
  std::vector<int32_t> ids;
  for (const Game_Picture& p : GamePictures.pictures) {
    // binary_search needs the filter sorted ascending; a null filter lists every picture in list
    // order.
    if (filter && !std::binary_search(filter->begin(), filter->end(), p.id)) continue;
    ids.push_back(p.id);
  }
  return ids;
}

// The miniature of the screen beside row 1, with the picture's drawn rectangle.
void DrawMiniature(const Game_Picture& p, int y, double sx, double sy) {
  // m is the miniature's left edge (630 on screens wider than 800, else 500); wide keeps the
  // screen's proportions at a height of 30, e.g. 800x600 gives 40.
  const int m = ScreenWidth > 800 ? 630 : 500;
  const int wide = ScreenHeight > 0 ? 30 * ScreenWidth / ScreenHeight : 0;
  auto X = [&](double v) { return static_cast<int>(v * sx); };
  auto Y = [&](double v) { return static_cast<int>(v * sy); };
  DxDrawRect(X(m - 1), Y(y - 1), X(m + 1 + wide), Y(y + 31), Rgb(155, 155, 155), 0);
  // At any scale other than 1, a second outline inset by a pixel thickens the border.
  if (sx != 1.0) DxDrawRect(X(m - 1) + 1, Y(y - 1) + 1, X(m + 1 + wide) - 1, Y(y + 31) - 1, Rgb(155, 155, 155), 0);
  // Picture coordinates shrink by the same divisor that fits the screen into the 30-pixel
  // miniature.
  const double d = MiniatureDivisor();
  const int x1 = X(p.drawnLeft / d + m + 1), x2 = X(p.drawnRight / d + m + 1);
  const int y1 = Y(p.drawnTop / d + y), y2 = Y(p.drawnBottom / d + y);
  // A translucent fill, then an opaque outline over it.
  DxSetBlendMode(DX_BLEND_ALPHA, 120);
  DxDrawRect(x1, y1, x2, y2, Rgb(205, 105, 105), 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);
  DxDrawRect(x1, y1, x2, y2, Rgb(255, 105, 105), 0);
}

struct PicturePageDraw {
  int shown = 0;   // entries on the page
  int end = 0;     // list position after the last picture examined
};

// Examines list positions from page*n until n entries are drawn or the list ends; an ID whose
// picture is no longer found is skipped without taking a slot, so end can run past page*n + n.
PicturePageDraw DrawPicturePage(const PageFrame& frame, const std::vector<int32_t>& ids, int page, int n, int h,
                                double sx, double sy, bool stripped) {
  frame.Begin();
  auto X = [&](double v) { return static_cast<int>(v * sx); };
  auto Y = [&](double v) { return static_cast<int>(v * sy); };
  DxDrawText(0, 0,
             GetMessageText(L"■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセルで抜ける / Ctrl:特殊文字消去）"),
             Rgb(255, 255, 111));
  const int count = static_cast<int>(ids.size());
  PicturePageDraw drawn;
  int y = 2 * h;
  int position = page * n;
  for (; position < count && drawn.shown < n; ++position) {
    const Game_Picture* p = GamePictures.Find(ids[size_t(position)]);
    if (!p) continue;
    const std::array<std::string, 4> rows = PictureEntryRows(*p, stripped);
    for (int r = 0; r < 4; ++r)
      DxDrawText(0, Y(y + r * h), rows[size_t(r)], r == 0 ? Rgb(255, 255, 255) : Rgb(220, 220, 220));
    DrawMiniature(*p, y, sx, sy);
    const int lineY = y + 4 * h + 4;
    const int lineEnd = std::min(ScreenWidth - 30, 770);
    DxDrawLine(0, Y(lineY), X(lineEnd), Y(lineY), Rgb(127, 127, 255));
    if (sx > 1) DxDrawLine(0, Y(lineY) + 1, X(lineEnd), Y(lineY) + 1, Rgb(127, 127, 255));
    // Each entry takes five rows: four of text and one for the separator drawn at 4*h + 4.
    y += 5 * h;
    ++drawn.shown;
  }
  drawn.end = position;
  const int footerY = std::min(static_cast<int>(ScreenHeight - h * sy), Y(y));
  DxDrawText(static_cast<int>(sx * footerY), footerY,
             MessageF(L"■■■■  %d / %d ■■■■", std::min((page + 1) * n, count), count), Rgb(255, 255, 111));

  // At least 1, so an empty list does not divide by zero.
  const int total = std::max(1, count);
  int barLeft = -1, barRight = -1, barHeight = 470, barTop = 5;
  // Only widths up to 640 or from 800 get a scroll bar; in between barLeft stays -1 and none is
  // drawn.
  if (ScreenWidth <= 640) {
    barLeft = 620;
    barRight = 636;
  } else if (ScreenWidth >= 800) {
    barLeft = ScreenWidth - 20;
    barRight = ScreenWidth - 4;
    barHeight = ScreenHeight - 10;
    barTop = static_cast<int>(5 * sy);
  }
  if (barLeft >= 0) {
    DxSetBlendMode(DX_BLEND_ALPHA, 190);
    DxDrawRect(barLeft, barTop, barRight, barTop + barHeight, Rgb(225, 225, 255), 0);
    // The thumb spans the list positions from end - shown to end out of total: with 25 pictures,
    // 10 shown and end 20, it covers 10/25 to 20/25 of the bar.
    DxDrawRect(barLeft, barHeight * (drawn.end - drawn.shown) / total + 5, barRight,
               barHeight * drawn.end / total + 5, Rgb(125, 125, 255), 1);
    DxSetBlendMode(DX_BLEND_NONE, 255);
  }
  PresentFrame();
  return drawn;
}

}  // namespace

// Cuts without splitting a character: lead bytes from 0xC0, 0xE0 and 0xF0 take 2, 3 and 4 bytes,
// and a 0x01 byte starts a unit whose length is the next byte plus 1 (at least 2). A unit that
// would pass maxBytes or the text's end stops the cut, e.g. maxBytes 4 on "ab" plus a 3-byte
// character gives "ab".
std::string CutTextBytes(const std::string& text, size_t maxBytes) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t unit = 1;
    if (b == 0x01) {
      // A 0x01 as the last byte reads as length 0, a unit of 2, which passes the end and stops the
      // cut before it.
      const size_t length = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
      unit = std::max<size_t>(2, length + 1);
    } else if (b >= 0xF0) {
      unit = 4;
    } else if (b >= 0xE0) {
      unit = 3;
    } else if (b >= 0xC0) {
      unit = 2;
    }
    if (i + unit > maxBytes || i + unit > text.size()) break;
    i += unit;
  }
  return text.substr(0, i);
}

int PicturePageEntries(int lineHeight, double sx) {
  // Screen height less two header rows, over five rows per entry: 600 high with h 10 and sx 1
  // gives (600 - 20) / 50 = 11.6, cut to 11; never fewer than 1.
  const int n = static_cast<int>((ScreenHeight - 2 * lineHeight * sx) / (5 * lineHeight * sx));
  return std::max(1, n);
}

int MiniatureDivisor() {
  // A screen scale of 0 or less counts as 1.
  const int scale = ScreenScale > 0 ? ScreenScale : 1;
  // 600 high gives 20 at scale 1 and 10 at scale 2; never below 1.
  return std::max(1, (ScreenHeight / 30) / scale);
}

std::array<std::string, 4> PictureEntryRows(const Game_Picture& p, bool stripped) {
  std::array<std::string, 4> rows;
  const std::string name = EntryName(p, stripped);
  // Four-corner pictures get a first row of their own, built from properties 13 to 20 in place of
  // position and size.
  if (p.fourCorner) {
    rows[0] = MessageF(L"■ID: %d / 左上[%d,%d] 右上[%d,%d] 左下[%d,%d] 右下[%d,%d] / %s%s", p.id, p.GetProperty(13),
                       p.GetProperty(14), p.GetProperty(15), p.GetProperty(16), p.GetProperty(17), p.GetProperty(18),
                       p.GetProperty(19), p.GetProperty(20), GetMessageText(L"自由変形:"), name.c_str());
  } else {
    // The Z part appears only when drawPriority is nonzero.
    const std::string z = p.drawPriority != 0 ? FormatMessageText(" Z:%d ", p.drawPriority) : "";
    int w = p.width, h = p.height;
    // Sized pictures show their divisions times their zoom percent: 200 divisions at zoom 150
    // gives 300.
    if (p.isSized) {
      w = static_cast<int>(p.divisionsX * p.zoomX / 100.0);
      h = static_cast<int>(p.divisionsY * p.zoomY / 100.0);
    }
    const std::string kind = GetMessageText(p.isText ? L"文字列:" : p.isSized ? L"ウィンドウ:" : L"ファイル:");
    rows[0] = MessageF(L"■ID: %d %s/ X:%d Y:%d [%s] サイズ=X:%d Y:%d / %s%s", p.id, z.c_str(), p.GetProperty(0),
                       p.GetProperty(1), AnchorName(p.anchor).c_str(), w, h, kind.c_str(), name.c_str());
  }
  rows[1] = MessageF(L"　不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)", p.GetProperty(5),
                     p.GetProperty(6), p.GetProperty(11), p.GetProperty(12), std::max(0, p.framesLeft),
                     p.delayedOps.empty() || p.delayedOps.front().empty() ? 0 : p.delayedOps.front()[0]);
  rows[2] = MessageF(L"　最終[表示]Ev 【%s】 / 最終[移動]Ev 【%s】", Location(p.showLocation).c_str(),
                     Location(p.moveLocation).c_str());
  std::string links;
  // Each attached draw becomes one segment, joined by " / ", of draw[0], draw[3]'s kind label,
  // draw[1], draw[2] and draw[4] with a percent sign.
  for (const auto& [key, draw] : p.attachedDraws) {
    links += FormatMessageText("%sEv%d(%s) X%d Y%d %d%%", links.empty() ? "" : " / ", draw[0],
                               LinkKind(draw[3]).c_str(), draw[1], draw[2], draw[4]);
  }
  const std::string linkText = links.empty() ? "" : MessageF(L"  ﾘﾝｸEv【%s】", links.c_str());
  rows[3] = MessageF(L"　最終[ｴﾌｪｸﾄ]Ev 【%s】%s", Location(p.effectLocation).c_str(), linkText.c_str());
  return rows;
}

void ShowPictureDebugPage() {
  // Outside test play nothing is drawn.
  if (TestPlayFlag == 0) return;
  double sx = 1.0, sy = 1.0;
  PageScale(800, &sx, &sy);
  const PageFrame frame(sx);
  // Shift or the middle button at opening: only the pictures under the mouse as it is now.
  std::vector<int32_t> filter;
  // The filter is taken once, at opening: pictures that come under the mouse later are not added,
  // and filtered pictures since erased drop out of the rebuilt list.
  const bool filtered = InputState.ShiftHeld || InputState.MouseMiddle;
  if (filtered) {
    for (const Game_Picture& p : GamePictures.pictures)
      if (p.GetProperty(kPropertyUnderMouse, MeasureSpritePicture) == 1) filter.push_back(p.id);
  }
  const int h = LineHeight();
  const int n = PicturePageEntries(h, sx);
  for (;;) {
    // Rebuilt on every redraw, with the stored page clamped to the last one: 25 pictures at 10 a
    // page allow indices 0 to 2, so a page kept from a longer list still lands on a real one.
    const std::vector<int32_t> ids = ListedPictures(filtered ? &filter : nullptr);
    const int count = static_cast<int>(ids.size());
    const int last = count > 0 ? (count - 1) / n : 0;
    LiveDebugPages.PictureIndex = std::clamp(LiveDebugPages.PictureIndex, 0, last);
    // Ctrl's state at this draw decides whether entries are shown stripped.
    const bool drawnWithCtrl = InputState.CtrlHeld != 0;
    const PicturePageDraw drawn =
        DrawPicturePage(frame, ids, LiveDebugPages.PictureIndex, n, h, sx, sy, drawnWithCtrl);
    const bool more = drawn.end < count;
    // Hold counts start over at each redraw, so a held key needs a fresh run of polls for every
    // page.
    int decideHold = 0, downHold = 0, upHold = 0;
    for (;;) {
      if (!PageFrame::NextPoll()) return;
      const InputStateRecord& in = InputState;
      decideHold = in.Decide || in.MouseLeft ? decideHold + 1 : 0;
      downHold = in.Down ? downHold + 1 : 0;
      upHold = in.Up ? upHold + 1 : 0;
      // Decide counts as forward: it pages on while more remain, and on the last page it resets to
      // page 0 and closes; Down or the wheel only pages on.
      const bool decide = in.DecidePressed || in.MouseLeftPressed || decideHold > kHoldPolls;
      const bool forward = decide || in.DownPressed || in.Wheel < 0 || downHold > kHoldPolls;
      if (forward) {
        if (more) {
          ++LiveDebugPages.PictureIndex;
          break;
        }
        if (decide) {
          LiveDebugPages.PictureIndex = 0;
          return;
        }
      }
      // Up on the first page does nothing and polling goes on.
      if (in.UpPressed || in.Wheel > 0 || upHold > kHoldPolls) {
        if (LiveDebugPages.PictureIndex > 0) {
          --LiveDebugPages.PictureIndex;
          break;
        }
      }
      if (in.CancelPressed || in.MouseRightPressed) return;
      if (!drawnWithCtrl && in.CtrlPressed) break;
      if (drawnWithCtrl && !in.CtrlPressed) break;
    }
  }
}

// ---- The variable page ------------------------------------------------------------------

namespace {

// One line of the variable page; titles head the sections and are drawn in yellow.
struct PageItem {
  std::string text;
  bool title = false;
};

// Names are cut to width 36, values to width 40.
std::string Named(const std::string& name) { return TruncateToWidth(name, 36, true); }
std::string Valued(const std::string& text) { return TruncateToWidth(text, 40, true); }

// Sections come in a fixed order, each under its title: variable sets, string variables, system
// variables, system strings, then XY arrays by number and by name. Set s takes its names from
// database type 14 + s, and its IDs start at kVariableSetFirst plus s times kVariableSetStride.
std::vector<PageItem> VariablePageItems() {
  std::vector<PageItem> items;
  auto title = [&](const wchar_t* key) { items.push_back({GetMessageText(key), true}); };
  auto entry = [&](std::string text) { items.push_back({std::move(text), false}); };
  title(L"■通常変数-----");
  const auto& sets = LiveVariables.variableSets;
  for (size_t s = 0; s < sets.size(); ++s) {
    const int type = 14 + static_cast<int>(s);
    for (size_t i = 0; i < sets[s].size(); ++i) {
      const int32_t value = GetVariable(variable_id::kVariableSetFirst +
                                        static_cast<int32_t>(s) * variable_id::kVariableSetStride + static_cast<int32_t>(i));
      entry(MessageF(L"■V%d-%.2i:%5d(%s)", static_cast<int>(s), static_cast<int>(i), value,
                     Named(SystemDatabase.DataName(type, static_cast<int>(i))).c_str()));
    }
  }
  title(L"■文字列変数---");
  for (int i = 0; i < SystemDatabase.DataCount(4); ++i) {
    const StringRead read = GetStringVariable(variable_id::kStringFirst + i);
    // Cut to kValueCutBytes without splitting a character, then to display width.
    const std::string value = Valued(CutTextBytes(read.Text(), kValueCutBytes));
    entry(MessageF(L"●S%.2i:%s", i, value.c_str()) + "(" + Named(SystemDatabase.DataName(4, i)) + ")");
  }
  title(L"■ｼｽﾃﾑ変数-----");
  for (int i = 0; i < SystemDatabase.DataCount(6); ++i)
    entry(MessageF(L"★Sys%.2i:%5d(%s)", i, GetVariable(variable_id::kSystemFirst + i),
                   Named(SystemDatabase.DataName(6, i)).c_str()));
  title(L"■ｼｽﾃﾑ文字列(読み取り専用)---");
  for (int i = 0; i < SystemDatabase.DataCount(5); ++i) {
    const StringRead read = GetSystemString(i);
    const std::string value = Valued(CutTextBytes(read.Text(), kValueCutBytes));
    entry(MessageF(L"※SysS%.2i:%s", i, value.c_str()) + "(" + Named(SystemDatabase.DataName(5, i)) + ")");
  }
  title(L"▼作成済みのXY配列(数値呼び出し)---");
  std::vector<int32_t> numbers;
  // Sorted by key, so the listing does not follow the container's iteration order.
  for (const auto& [key, array] : LiveXYArrays.byNumber) numbers.push_back(key);
  std::sort(numbers.begin(), numbers.end());
  for (int32_t key : numbers)
    entry(MessageF(L"○XY[%d] = サイズ X:%d Y:%d", key, GetXYArrayRowCountByNumber(key), GetXYArrayWidthByNumber(key)));
  title(L"▼作成済みのXY配列(名前呼び出し)---");
  std::vector<std::string> names;
  for (const auto& [key, array] : LiveXYArrays.byName) names.push_back(key);
  std::sort(names.begin(), names.end());
  for (const std::string& key : names)
    entry(MessageF(L"○XY[\"%s\"] = サイズ X:%d Y:%d", key.c_str(), GetXYArrayRowCountByName(key),
                   GetXYArrayWidthByName(key)));
  return items;
}

// Adds every section's entry count to a base of 5; this is the scroll bar's total.
int VariablePageTotal() {
  int total = 5;
  for (const auto& set : LiveVariables.variableSets) total += static_cast<int>(set.size());
  total += SystemDatabase.DataCount(4) + SystemDatabase.DataCount(6) + SystemDatabase.DataCount(5);
  total += static_cast<int>(LiveXYArrays.byNumber.size() + LiveXYArrays.byName.size());
  return total;
}

}  // namespace

// The widest multiple of the column width that fits: 800 wide gives 640, 640 gives 640, under 320
// gives 0.
int VariablePageStep() { return ScreenWidth / kColumnWidth * kColumnWidth; }

// Offsets are in unscaled x, as are columns. An entry moves to a new column once row * sy reaches
// ScreenHeight - 28, a title only at ScreenHeight - 8: at 480 high and sy 1, entries fill rows 0
// to 450, 46 a column. Columns left of offset count as hidden, the rest are drawn, and layout
// stops at the first column past the right edge.
VariablePageLayout LayOutVariablePage(int offset, double sx, double sy) {
  VariablePageLayout layout;
  layout.total = VariablePageTotal();
  int column = 0, row = 0;
  bool first = true;
  for (const PageItem& item : VariablePageItems()) {
    // The first item never wraps, however small the screen.
    if (!first) {
      const int limit = item.title ? ScreenHeight - 8 : ScreenHeight - 28;
      if (row * sy >= limit) {
        column += kColumnWidth;
        row = 0;
      }
    }
    first = false;
    // Stopping here tells the caller more lies to the right.
    if (column * sx >= offset + ScreenWidth) {
      layout.stoppedAtEdge = true;
      break;
    }
    if (offset <= column) {
      layout.drawn.push_back({item.text, item.title, static_cast<int>((column - offset) * sx),
                              static_cast<int>(row * sy)});
      // The unscaled x of the rightmost column drawn so far.
      layout.lastColumnX = column;
    } else {
      ++layout.hidden;
    }
    row += kRowHeight;
  }
  return layout;
}

void DrawDebugPageScrollBar(int first, int last, int total) {
  // At least 1, so an empty page does not divide by zero.
  const int t = std::max(1, total);
  DxSetBlendMode(DX_BLEND_ALPHA, 190);
  DxDrawRect(5, ScreenHeight - 10, ScreenWidth - 5, ScreenHeight, Rgb(225, 225, 255), 0);
  DxDrawRect(first * (ScreenWidth - 10) / t + 5, ScreenHeight - 10, last * (ScreenWidth - 10) / t + 5, ScreenHeight,
             Rgb(125, 125, 255), 1);
  DxSetBlendMode(DX_BLEND_NONE, 255);
}

void ShowVariableDebugPage() {
  if (TestPlayFlag == 0) return;
  double sx = 1.0, sy = 1.0;
  PageScale(640, &sx, &sy);
  const PageFrame frame(sx);
  // At least one column, so paging always moves even on screens under 320 wide.
  const int step = std::max(kColumnWidth, VariablePageStep());
  int decideHold = 0;  // not restarted by a redraw: a held key pages on every poll
  for (;;) {
    frame.Begin();
    const VariablePageLayout layout = LayOutVariablePage(LiveDebugPages.VariableOffset, sx, sy);
    for (const VariablePageItem& item : layout.drawn)
      DxDrawText(item.x, item.y, item.text, item.title ? Rgb(255, 255, 111) : Rgb(255, 255, 255));
    DrawDebugPageScrollBar(layout.hidden, layout.hidden + static_cast<int>(layout.drawn.size()), layout.total);
    PresentFrame();
    for (;;) {
      if (!PageFrame::NextPoll()) return;
      const InputStateRecord& in = InputState;
      decideHold = in.Decide || in.MouseLeft ? decideHold + 1 : 0;
      // Decide pages right while more lies past the edge; once the rest fits, it resets the offset
      // and closes.
      if (in.DecidePressed || in.MouseLeftPressed || decideHold > kVariableHoldPolls) {
        if (layout.stoppedAtEdge) {
          LiveDebugPages.VariableOffset += step;
          break;
        }
        LiveDebugPages.VariableOffset = 0;
        return;
      }
      // Never goes below 0.
      if ((in.LeftPressed || in.Wheel > 0) && layout.lastColumnX > 0) {
        LiveDebugPages.VariableOffset = std::max(0, LiveDebugPages.VariableOffset - step);
        break;
      }
      // Moves one step, capped at the last drawn column when nothing lies past the edge: offset 0,
      // step 640 and a last column at 320 give 320. An unchanged offset keeps polling without a
      // redraw.
      if (in.RightPressed || in.Wheel < 0) {
        int next = LiveDebugPages.VariableOffset + step;
        if (!layout.stoppedAtEdge) next = std::min(next, layout.lastColumnX);
        if (next != LiveDebugPages.VariableOffset) {
          LiveDebugPages.VariableOffset = next;
          break;
        }
      }
      if (in.CancelPressed || in.MouseRightPressed) return;
    }
  }
}

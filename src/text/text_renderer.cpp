#include "text/text_renderer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/paths.h"
#include "foundation/text_encoding.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_links.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/sound_manager.h"
#include "text/font_settings.h"
#include "text/glyph_cache.h"
#include "text/icon_list.h"
#include "text/text_codes.h"

namespace {

// The platform identifier the size rules test: this player renders every size well.
constexpr int kOsPlatformIdentifier = 2;
constexpr double kEverything = 1000000.0;
constexpr int kUnsetSpacing = -1000000;
// The pen stays within this many layout pixels of the origin, far past any screen: megabytes
// of pen moves, line spacing or wide characters cannot carry it past what an int holds, with
// room left for the line widths, which double it.
constexpr int kPenReach = 1 << 28;
int PenAt(int64_t pen) {
  if (pen > kPenReach || pen < -kPenReach) [[unlikely]] return pen > 0 ? kPenReach : -kPenReach;
  return int(pen);
}

int SystemValue(int n) { return LiveSystemSlots.value[size_t(n)]; }

// Kinds of once-per-text reports.
enum Fault { kMissingImage = 1, kNoClosingBracket, kUncachable, kCantDraw, kOutsideFolder, kMissingSound };

// Decoded code arguments (the stored value; the caller subtracts its offset).
constexpr size_t kWidestArgument = 3;
int Two(const unsigned char* b) { return b[0] * 64 + b[1]; }
int Three(const unsigned char* b) { return (b[0] * 64 + b[1]) * 64 + b[2]; }

// No file has a longer name: the game folder's file systems allow 4,095 bytes, its archive
// 65,535. A longer name is reported as missing without a search; so is a longer argument
// (a name with its options, each escaped backslash three bytes), before it is even read
// (see docs/departures.md).
constexpr size_t kLongestFileName = 65535;
constexpr int kLongestArgument = 4 * int(kLongestFileName);
// A name in a report: its beginning only when it is long.
constexpr size_t kShownOfName = 256;
std::string NameForReport(const std::string& name) {
  if (name.size() <= kShownOfName) return name;
  size_t cut = kShownOfName;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + "...";
}

// Numbers inside option texts: digits as far as they go, from at most `limit` characters.
int LeadingNumber(const std::string& s, size_t from, size_t limit = std::string::npos) {
  int v = 0;
  size_t i = from;
  while (i < s.size() && i - from < limit && s[i] >= '0' && s[i] <= '9') {
    v = std::min(v * 10 + (s[i] - '0'), 100000000);
    ++i;
  }
  return v;
}

}  // namespace

namespace {
int ManagerPlayByName(int kind, int fade, int loopMs, int volume, int tempo, int startMs, int pan, int channel,
                      const std::string& name) {
  return LiveSoundManager.PlayByName(kind, fade, loopMs, volume, tempo, startMs, pan, channel, name);
}
void ManagerPlay(int kind, int number, int fade, int startMs, int channel, int pan) {
  LiveSoundManager.Play(kind, number, fade, startMs, channel, pan);
}
}  // namespace

TextSoundCalls TextSound{ManagerPlayByName, ManagerPlay};

// A ruby under way: where it started, the base's font and what it restores at its end.
struct TextRenderer::RubyStep {
  bool active = false;
  bool reading = false;  // the base is done, the reading is under way
  int codePos = 0;
  int fontSlot = 0, edgeWidth = 0, quality = 0;  // the base's font, with keptSize
  int keptSize = 0, keptColour = 0;  // restored at the end
  int baseStart = 0, baseWidth = 0, baseBytes = 0;
  int readingStart = 0;
};

struct TextRenderer::Pass {
  bool draw = false;
  double scaleX = 1, scaleY = 1, angle = 0;  // scales already multiplied by the text scale
  int version = 0;
  int textScale = 100;
  int screenScale = 1;
  int chipSize = 16;
  int quality = 0;
  int tallest = 0;
  int squeeze = 0;
  int tightening = 0;
  int spacingOverride = kUnsetSpacing;
  int alignment = 0;
  bool instant = false;
  int drawn = 0;
  int shadow = 0;
  int imageScale = 100;
  int lineStartX = 0;
  int rubyColour = 13;
  int rubySize = 0;
  int lineFactor = 2;
  bool ended = false;  // a cut code ends the pass
  // A layout pass run in steps stops at this position, inside a ruby's base or reading too
  // (a ruby inside another's base runs to its end).
  int stopAt = INT_MAX;
  int rubyDepth = 0;
  RubyStep ruby;  // a ruby stopped at stopAt, carried on by the next step
  // The measured widths of characters in one font (plain runs, a ruby's base and reading): a
  // byte's, and a longer character's by its bytes.
  int widthFont = -1;
  std::array<int, 256> byteWidths{};
  std::unordered_map<uint32_t, int> characterWidths;
  int Length(const TextRenderer& r) const { return static_cast<int>(r.WorkText.size()); }
  // What DxMeasureTextWithFont answers for the n bytes at `character` (-1 for a font that
  // is gone), measured once per font and pass.
  void UseFont(int font) {
    if (widthFont == font) return;
    widthFont = font;
    byteWidths.fill(kUnmeasured);
    characterWidths.clear();
  }
  int Width(const char* character, int n, int font) {
    UseFont(font);
    int* width = nullptr;
    if (n == 1) {
      width = &byteWidths[static_cast<unsigned char>(character[0])];
    } else if (n >= 2 && n <= 4) {
      uint32_t key = 0;
      std::memcpy(&key, character, size_t(n));
      width = &characterWidths.try_emplace(key, kUnmeasured).first->second;
    }
    if (width && *width != kUnmeasured) return *width;
    const int measured = DxMeasureTextWithFont(std::string(character, size_t(n)), font);
    if (width) *width = measured;
    return measured;
  }
  static constexpr int kUnmeasured = INT_MIN;
};

int ClampFontSize(int size) {
  const int v = GameDataVersion;
  const int s = std::max(1, ScreenScale);
  if (s < 2) {
    if (v < 220) size = std::max(std::min(size, 128), 7);
    else size = std::max(size, 4);
    if (kOsPlatformIdentifier < 2) {
      switch (size) {
        case 8: size = 7; break;
        case 10: case 11: size = 9; break;
        case 13: size = 12; break;
        case 18: size = 17; break;
        case 22: size = 21; break;
        case 26: size = 25; break;
        default: break;
      }
    }
    return std::min(size, 128);
  }
  if (v < 220) size = std::min(size, 80);
  size = std::max(size, 2);
  if (kOsPlatformIdentifier < 2) {
    switch (size) {
      case 4: size = 3; break;
      case 5: size = 6; break;
      case 9: size = 8; break;
      case 11: size = 10; break;
      case 13: size = 12; break;
      default: break;
    }
  }
  return std::min(size, 128 / s);
}

int GetFontThickness() { return SystemValue(SystemSlots::kFontThickness); }

TextRenderer::TextRenderer() : RubySize(SystemValue(SystemSlots::kRubySize)) {
  DxSetDefaultFontType(34);
  DxSetDefaultFontThickness(5);
}

uint32_t TextRenderer::GetColour(int index) const {
  if (index >= 0 && size_t(index) < ColourTable.size()) return ColourTable[size_t(index)];
  return DxPackColor(0, 0, 0);
}

void TextRenderer::Reset() {
  LaidOutSource = SourceText;
  LineWidths.clear();
  LineTops.clear();
  LineHeights.clear();
  MaxLineWidth = MaxLinePenWidth = 0;
  if (Instant == 0) {
    PreviousShown = 0;
    ShownCount = 0;
  } else {
    ShownCount = kEverything;
  }
  WorkText = SourceText;
  PauseEndPos = PauseFrames = KeyWaitPos = HiddenBytes = 0;
  KeyWaitPending = AutoClose = 0;
  if (WorkText.size() >= 3) {
    const size_t p = WorkText.find(std::string("\x01\x06\x0c", 3));
    if (p != std::string::npos) Speed = std::max(1.0, std::min(Speed, double(p + 1) * 30 / std::max(1, FrameStep)));
  }
  RubySize = SystemValue(SystemSlots::kRubySize);
  SpeedMarks.clear();
  SoundMarks.clear();
  ReportedFaults.clear();
  RubyReadings.clear();
}

void TextRenderer::AddLineMetrics(int lineHeight) {
  const size_t n = size_t(std::max(0, LineIndex)) + 1;
  for (auto* v : {&LineWidths, &LineTops, &LineHeights, &LinePenWidths})
    if (v->size() < n) v->resize(n, 0);
  const size_t i = n - 1;
  const int scale2 = std::max(1, LayoutScale2);
  const int width = PenX * 2 / scale2;
  if (width > LineWidths[i]) {
    LineWidths[i] = width;
    LinePenWidths[i] = PenX;
    MaxLineWidth = std::max(MaxLineWidth, width);
    MaxLinePenWidth = std::max(MaxLinePenWidth, PenX);
  }
  LineTops[i] = PenY * 2 / scale2;
  LineHeights[i] = lineHeight;
}

void TextRenderer::MeasureLines(int& width, int& height) {
  width = height = 0;
  // An empty text is no pass at all: the lines of an earlier text are not its size.
  if (SourceText.empty()) return;
  if (GameDataVersion >= 340) LineWidths.clear();
  Draw(1.0, 1.0, false, 0.0);
  LineBox(width, height);
}

void TextRenderer::LineBox(int& width, int& height) const {
  width = height = 0;
  for (int w : LineWidths) width = std::max(width, w);
  for (size_t i = 0; i < LineTops.size() && i < LineHeights.size(); ++i)
    height = std::max(height, LineTops[i] + LineHeights[i]);
}

void TextRenderer::ReportOnce(int pos, int kind, const std::string& message, const std::string& detail) {
  if (!ReportedFaults.insert(int64_t{pos} * 16 + kind).second) return;
  std::string location = MessageF(L"処理地点:【");
  if (OwnerMapEvent != -1) location += MessageF(L"マップEv %d ", OwnerMapEvent);
  if (OwnerCommonEvent != -1) location += MessageF(L"コモンEv %d ", OwnerCommonEvent);
  location += MessageF(L"行 %d 】", OwnerLine);
  ReportError(true, message, detail, location);
}

TextRenderer::CarriedPass::CarriedPass() = default;
TextRenderer::CarriedPass::~CarriedPass() = default;
TextRenderer::CarriedPass::CarriedPass(const CarriedPass& other)
    : pass(other.pass ? std::make_unique<Pass>(*other.pass) : nullptr) {}
TextRenderer::CarriedPass& TextRenderer::CarriedPass::operator=(const CarriedPass& other) {
  if (this != &other) pass = other.pass ? std::make_unique<Pass>(*other.pass) : nullptr;
  return *this;
}

void TextRenderer::Draw(double scaleX, double scaleY, bool draw, double angle) {
  if (SourceText.empty()) return;
  if (draw && LayingOut()) return;
  PendingLayout.pass.reset();
  if (SourceText != LaidOutSource || WorkText.empty()) Reset();
  Pass p;
  BeginPass(p, scaleX, scaleY, draw, angle);
  RunPass(p, INT_MAX);
}

bool TextRenderer::LayOut(size_t bytes, std::chrono::steady_clock::time_point until) {
  if (SourceText.empty()) {
    PendingLayout.pass.reset();
    return true;
  }
  if (!LayingOut()) {
    if (SourceText != LaidOutSource || WorkText.empty()) Reset();
    PendingLayout.pass = std::make_unique<Pass>();
    BeginPass(*PendingLayout.pass, 1.0, 1.0, false, 0.0);
  }
  // The text is compared once a call, not once a step: a long text's steps are many.
  for (;;) {
    const int stopAt = ReadPos + int(std::min<size_t>(std::max<size_t>(bytes, 1), size_t(INT_MAX - ReadPos)));
    if (!RunPass(*PendingLayout.pass, stopAt)) break;
    if (std::chrono::steady_clock::now() >= until) return false;
  }
  PendingLayout.pass.reset();
  return true;
}

void TextRenderer::BeginPass(Pass& p, double scaleX, double scaleY, bool draw, double angle) {
  p.draw = draw;
  p.version = GameDataVersion;
  p.textScale = TextFonts.TextScale == 200 ? 200 : 100;
  p.screenScale = std::max(1, ScreenScale);
  p.chipSize = SystemTileSize();
  p.angle = p.version < 230 ? 0.0 : angle;
  p.scaleX = scaleX * (p.textScale / 100);
  p.scaleY = scaleY * (p.textScale / 100);
  if (ColourTableStale) {
    ColourTableStale = 0;
    ColourTable.clear();
    const int count = SystemDatabase.DataCount(12);
    for (int i = 0; i < count; ++i) {
      int c[3];
      for (int f = 0; f < 3; ++f) c[f] = std::max(0, SystemDatabase.ReadInt(12, i, f));
      ColourTable.push_back(DxPackColor(c[0], c[1], c[2]));
    }
  }
  ReadPos = 0;
  ColourIndex = 0;
  FontSlot = 0;
  EdgeColourIndex = ShadowColourIndex = -1;
  EdgeWidth = 0;
  FontSize = ClampFontSize(LiveScreenSound.messageFontSize);
  PenX = PenY = LineIndex = 0;
  HiddenBytes = 0;
  LayoutScale2 = 2 * p.screenScale;
  p.lineFactor = Screen.oldTextLayout == 1 ? 2 : LayoutScale2;
  if (p.textScale == 200) {
    LayoutScale2 = std::max(1, LayoutScale2 / 2);
    p.lineFactor = std::max(1, p.lineFactor / 2);
  }
  GlyphCache.GetFont(0, LayoutScale2 * FontSize / 2, GetFontThickness(), 0, -1);
  p.quality = TextFonts.FontAntialias;
  p.tightening = SystemBasicByte(10);
  p.shadow = SystemValue(SystemSlots::kTextShadow);
  p.rubySize = RubySize;
}

bool TextRenderer::RunPass(Pass& p, int stopAt) {
  const bool draw = p.draw;
  const int length = p.Length(*this);
  p.stopAt = stopAt;
  if (p.ruby.active) {
    const RubyStep step = p.ruby;
    p.ruby.active = false;
    RubyOn(p, step);
    if (p.ruby.active) return true;
  }
  while (ReadPos < length && !p.ended) {
    if (ReadPos >= stopAt) return true;
    const PlainRun run = TakePlainRun(p, draw, stopAt);
    if (run == PlainRun::kStop) break;
    if (run == PlainRun::kTaken) continue;
    const int pos = ReadPos;
    if (PauseFrames > 0 && pos >= PauseEndPos - 1) break;
    const int n = std::max(1, DxCharByteLength(WorkText.data() + pos, size_t(length - pos), TextFonts.TextCodePage));
    ReadPos = pos + n;
    HiddenBytes += std::max(0, n - 2);
    if (draw) {
      if (p.instant) ShownCount = std::max(ShownCount, double(ReadPos - HiddenBytes));
      else if (int64_t(ShownCount) + HiddenBytes < ReadPos) break;
    }
    if (KeyWaitPending && KeyWaitPos < ReadPos) break;
    std::string character = WorkText.substr(size_t(pos), size_t(n));
    if (character[0] == '\x01') {
      if (!ApplyCode(p, character)) continue;
    }
    if (character[0] == '\n') {
      LineBreak(p);
      continue;
    }
    if (character[0] == '\r') continue;
    p.tallest = std::max(p.tallest, FontSize);
    const int font = GlyphCache.GetFont(FontSlot, LayoutScale2 * FontSize / 2, GetFontThickness(), EdgeWidth,
                                        p.quality);
    ++p.drawn;
    if (draw) {
      const double drop = double((p.tallest - FontSize) * p.lineFactor / 2);
      DrawCharacter(p, character, font, drop, true);
    }
    Advance(p, character, pos, font);
    if (!draw) AddLineMetrics(p.tallest);
  }
  return false;
}

// The current line's shift for its alignment (centred or to the right of the widest line),
// in pixels at the pass's scale.
double TextRenderer::LineShift(const Pass& p) const {
  if (LineIndex < 0 || size_t(LineIndex) >= LinePenWidths.size()) return 0;
  return int((MaxLinePenWidth - LinePenWidths[size_t(LineIndex)]) * p.alignment * p.scaleX * 0.5);
}

// Where DrawCharacter culls a character on the current line with the pen where it is: off
// the screen, with no angle (an angled text is never culled). Only the pen's x changes along
// a run of plain characters.
struct TextRenderer::Cull {
  bool rowHidden = false;  // the line is above or below the screen
  double left = 0, right = 0;
  double shift = 0;  // alignment and origin
  double scaleX = 1;
  bool Hidden(int penX) const {
    const double tx = shift + int(penX * scaleX);
    return rowHidden || !(tx > left && tx < right);
  }
  // -1 left of the screen, 1 right of it, 0 across it.
  int Side(int64_t penX) const {
    const double tx = shift + std::trunc(double(penX) * scaleX);
    return tx <= left ? -1 : tx >= right ? 1 : 0;
  }
};

TextRenderer::Cull TextRenderer::CullAtLine(const Pass& p) const {
  Cull c;
  const double a = LineShift(p);
  const int S = p.screenScale;
  const double ty = int((PenY - FontSize + p.tallest) * p.scaleY) + OriginY;
  c.rowHidden = !(ty < (ScreenHeight / S) * S && ty > -(int(FontSize * p.scaleY) + 2 * p.chipSize) * S);
  c.left = -(int(FontSize * p.scaleX) + 2 * p.chipSize) * S;
  c.right = (ScreenWidth / S) * S;
  c.shift = a + OriginX;
  c.scaleX = p.scaleX;
  return c;
}

// Where a ruby's character, drawn with its top at `top` in `font`, lies wholly off the
// screen: twice the font's size, an outline and two chips beyond every edge (an outline or
// an overhanging glyph reaches past the pen on either side). A text at an angle or mirrored
// is never culled.
TextRenderer::Cull TextRenderer::CullForRuby(const Pass& p, double top, int font) const {
  Cull c;
  c.scaleX = p.scaleX;
  if (p.angle != 0 || !(p.scaleX > 0 && p.scaleY > 0)) {
    c.left = -HUGE_VAL;
    c.right = HUGE_VAL;
    return c;
  }
  const double a = LineShift(p);
  const int S = p.screenScale;
  const double glyph = 2.0 * std::max(0, DxGetFontSize(font)) + 16;
  const double chips = 2.0 * std::max(0, p.chipSize) * S;
  const double high = glyph * p.scaleY + chips, wide = glyph * p.scaleX + chips;
  const double ty = std::trunc(top * p.scaleY) + OriginY;
  c.rowHidden = !(ty > -high && ty < (ScreenHeight / S) * S + high);
  c.left = -wide;
  c.right = (ScreenWidth / S) * S + wide;
  c.shift = a + OriginX;
  return c;
}

// The characters from ReadPos on that are neither a code, a line feed nor a carriage return,
// taken as the loop of Draw takes them (the same counts, stops, pen and line metrics) but
// without a copy of each character or a font request: in a layout pass all of them, in a
// drawing pass those that would not be drawn (off the screen). A long line or the lines
// below the screen then cost little each frame. kStop: the loop of Draw stops there, as it
// would have; kNone: the next character goes the usual way.
TextRenderer::PlainRun TextRenderer::TakePlainRun(Pass& p, bool draw, int stopAt) {
  if (BreakUnitLimit >= 1 || BreakPixelLimit >= 1) return PlainRun::kNone;
  const int length = p.Length(*this);
  const char* text = WorkText.data();
  auto plain = [&](int at) {
    const char c = text[at];
    return c != '\x01' && c != '\n' && c != '\r';
  };
  if (!plain(ReadPos)) return PlainRun::kNone;
  if (draw && p.angle != 0) return PlainRun::kNone;
  const int kept = p.tallest;
  p.tallest = std::max(p.tallest, FontSize);
  const Cull cull = CullAtLine(p);
  // A character that would be drawn goes the usual way.
  if (draw && !cull.Hidden(PenX)) {
    p.tallest = kept;
    return PlainRun::kNone;
  }
  const int font = GlyphCache.GetFont(FontSlot, LayoutScale2 * FontSize / 2, GetFontThickness(), EdgeWidth, p.quality);
  // Advance's terms that do not depend on the character's glyph (by its byte count).
  const int steady = -LayoutScale2 * p.squeeze / 2;
  const int tightenOne = (1 * LayoutScale2 * p.tightening) / 4, tightenTwo = (2 * LayoutScale2 * p.tightening) / 4;
  const int scale2 = std::max(1, LayoutScale2);
  // The loop works on copies of the pass's counters (kept in registers), put back on the way out.
  int penX = PenX, readPos = ReadPos, hiddenBytes = HiddenBytes, drawn = p.drawn;
  double shownCount = ShownCount;
  const int64_t shown = int64_t(ShownCount);
  const bool waitsForKey = KeyWaitPending != 0, paused = PauseFrames > 0;
  const size_t line = size_t(std::max(0, LineIndex));
  bool taken = false;
  auto putBack = [&] {
    PenX = penX;
    ReadPos = readPos;
    HiddenBytes = hiddenBytes;
    p.drawn = drawn;
    ShownCount = shownCount;
  };
  while (readPos < length && readPos < stopAt && plain(readPos)) {
    if (draw && taken && !cull.Hidden(penX)) break;
    const int pos = readPos;
    if (paused && pos >= PauseEndPos - 1) return putBack(), PlainRun::kStop;
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    const int n = lead < 0x80 ? 1 : std::max(1, DxCharByteLength(text + pos, size_t(length - pos), TextFonts.TextCodePage));
    readPos = pos + n;
    hiddenBytes += std::max(0, n - 2);
    if (draw) {
      if (p.instant) shownCount = std::max(shownCount, double(readPos - hiddenBytes));
      else if (shown + hiddenBytes < readPos) return putBack(), PlainRun::kStop;
    }
    if (waitsForKey && KeyWaitPos < readPos) return putBack(), PlainRun::kStop;
    ++drawn;
    const int measured = std::max(0, p.Width(text + pos, n, font));
    penX += measured + (EdgeWidth != 0 && lead == ' ' ? 2 : 0) + steady - (n == 1 ? tightenOne : tightenTwo);
    // One character's advance cannot carry the pen from inside its reach past an int; the
    // test stands apart from the sum, which stays one addition from character to character.
    if (penX > kPenReach || penX < -kPenReach) [[unlikely]] penX = PenAt(penX);
    if (!draw) {
      // The line's top and height stay as the first call sets them along the run.
      if (!taken) {
        PenX = penX;
        AddLineMetrics(p.tallest);
      } else {
        const int lineWidth = scale2 == 2 ? penX : penX * 2 / scale2;
        if (lineWidth > LineWidths[line]) {
          LineWidths[line] = lineWidth;
          LinePenWidths[line] = penX;
          MaxLineWidth = std::max(MaxLineWidth, lineWidth);
          MaxLinePenWidth = std::max(MaxLinePenWidth, penX);
        }
      }
    }
    taken = true;
  }
  putBack();
  if (!taken) p.tallest = kept;
  return taken ? PlainRun::kTaken : PlainRun::kNone;
}

void TextRenderer::LineBreak(Pass& p) {
  if (BreakUnitLimit >= 1) BreakUnits = 0;
  PenX = p.lineStartX;
  if (p.version >= 203 || p.drawn != 0) {
    if (p.tallest == 0 && p.version >= 203) p.tallest = FontSize;
    PenY = PenAt(int64_t{PenY} + LayoutScale2 * p.tallest / 2);
  }
  if (LineIndex >= 0 && size_t(LineIndex) < LineHeights.size() && LineHeights[size_t(LineIndex)] != 0) {
    const bool overridden = p.spacingOverride != kUnsetSpacing;
    const int s = overridden ? p.spacingOverride : SystemBasicByte(11);
    const int layout = SystemBasicByte(35);
    if (layout >= 1) {
      PenY = PenAt(int64_t{PenY} + LayoutScale2 * s / 2);
    } else if (layout == 0) {
      const int k = std::min(SystemBasicByte(0), 32);
      if (overridden) PenY = PenAt(int64_t{PenY} + (LayoutScale2 * s / 2) * k / 32);
      else PenY = PenAt(int64_t{PenY} + (SystemBasicByte(11) * k / 32) * LayoutScale2 / 2);
    }
  }
  LineIndex += 1;
  p.tallest = FontSize;
  if (LineHeights.size() < size_t(LineIndex) + 1) LineHeights.resize(size_t(LineIndex) + 1, 0);
  if (!p.draw) LineHeights[size_t(LineIndex)] = LayoutScale2 * FontSize / 2;
}

void TextRenderer::DrawCharacter(Pass& p, const std::string& character, int font, double drop, bool cull) {
  const double a = LineShift(p);
  const int S = p.screenScale;
  if (cull && p.angle == 0) {
    const double tx = a + OriginX + int(PenX * p.scaleX);
    const double ty = int((PenY - FontSize + p.tallest) * p.scaleY) + OriginY;
    const bool visible = ty < (ScreenHeight / S) * S && ty > -(int(FontSize * p.scaleY) + 2 * p.chipSize) * S &&
                         tx > -(int(FontSize * p.scaleX) + 2 * p.chipSize) * S && tx < (ScreenWidth / S) * S;
    if (!visible) return;
  }
  if (cull && GameIni.SoftModeFlag == 0 && (DxFontUsesTextureCache(font) == 0 || DxIsFontValid(font) == 0)) {
    ReportOnce(ReadPos, kUncachable,
               MessageF(L"次の文字がキャッシュできませんでした。サイズを小さくしてください =>　文字「%s」 フォントサイズ %d",
                        character.c_str(), FontSize),
               "");
    return;
  }
  const uint32_t colour = GetColour(ColourIndex), edge = GetColour(EdgeColourIndex),
                 shadowColour = GetColour(ShadowColourIndex);
  auto put = [&](double shift, uint32_t body, uint32_t outline) {
    if (p.angle == 0 && p.scaleX == 1.0 && p.scaleY == 1.0) {
      return DxDrawTextWithFont(int(a + OriginX + PenX + shift), int(drop + PenY + OriginY + shift), character, body,
                                font, outline);
    }
    if (p.angle == 0) {
      return DxDrawTextScaled(float(a + OriginX + PenX * p.scaleX + shift),
                              float((drop + PenY) * p.scaleY + OriginY + shift), character, body, font, outline,
                              float(p.scaleX), float(p.scaleY));
    }
    const double dx = a + PenX * p.scaleX, dy = (drop + PenY) * p.scaleY;
    const double c = std::cos(p.angle), s = std::sin(p.angle);
    return DxDrawTextRotated(float(int(OriginX + dx * c - dy * s) + shift), float(int(OriginY + dx * s + dy * c) + shift),
                             character, body, font, outline, float(p.scaleX), float(p.scaleY), p.angle);
  };
  if (p.shadow != 0) put(p.shadow, shadowColour, shadowColour);
  if (put(0, colour, edge) == -1) ReportOnce(ReadPos, kCantDraw, "Can't Draw Message.", SourceText);
}

void TextRenderer::Advance(Pass& p, const std::string& character, int pos, int font) {
  const unsigned char c0 = static_cast<unsigned char>(character[0]);
  if (BreakUnitLimit >= 1) {
    const unsigned char c1 = character.size() > 1 ? static_cast<unsigned char>(character[1]) : 0;
    const unsigned char c2 = character.size() > 2 ? static_cast<unsigned char>(character[2]) : 0;
    const bool halfWidth = c0 == 0xEF && ((c1 == 0xBD && c2 >= 0xA1 && c2 <= 0xBF) || (c1 == 0xBE && c2 >= 0x80 && c2 <= 0x9F));
    const int units = c0 < 0xC0 || halfWidth ? 1 : 2;
    if (BreakUnits + units > BreakUnitLimit) {
      BreakPositions.push_back(pos);
      BreakUnits = units;
    } else {
      BreakUnits += units;
    }
  }
  const int width = std::max(0, DxMeasureTextWithFont(character, font));
  if (BreakPixelLimit >= 1) {
    if (BreakPixels + width > BreakPixelLimit) {
      BreakPositions.push_back(pos);
      BreakPixels = width;
    } else {
      BreakPixels += width;
    }
  }
  const int n = static_cast<int>(character.size());
  PenX = PenAt(int64_t{PenX} + width + (EdgeWidth != 0 && character == " " ? 2 : 0) - LayoutScale2 * p.squeeze / 2 -
               (std::min(n, 2) * LayoutScale2 * p.tightening) / 4);
}

// Where the text from `from` on (a code's argument, a ruby's reading) ends: at the first "]"
// that is a character of the text by itself, else (*cut) at the end of the text.
int TextRenderer::ArgumentEnd(const Pass& p, int from, bool* cut, int* lastStart) const {
  const int length = p.Length(*this);
  const char* text = WorkText.data();
  int pos = from;
  *cut = true;
  while (pos < length) {
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    if (lead == ']') {
      *cut = false;
      break;
    }
    if (lastStart) *lastStart = pos;
    pos += lead < 0x80 ? 1 : std::max(1, DxCharByteLength(text + pos, size_t(length - pos), TextFonts.TextCodePage));
  }
  return pos;
}

bool TextRenderer::ApplyCode(Pass& p, std::string& character) {
  const int codePos = ReadPos - 1;  // the 0x01
  const int length = p.Length(*this);
  // A code cut before its length and code bytes ends the pass.
  if (ReadPos + 2 > length) {
    ReadPos = length;
    p.ended = true;
    return false;
  }
  const int L = static_cast<unsigned char>(WorkText[size_t(ReadPos)]);
  const int code = static_cast<unsigned char>(WorkText[size_t(ReadPos) + 1]);
  ReadPos += 2;
  HiddenBytes += 3;
  const int argBytes = std::max(0, L - 2);
  if (ReadPos + argBytes > length) {  // arguments cut off by the end of the text
    HiddenBytes += length - ReadPos;
    ReadPos = length;
    p.ended = true;
    return false;
  }
  // A code reads up to three argument bytes whatever its length byte says: at the very end of
  // the text they come from a copy padded with zeros, never from past the text.
  const auto* arg = reinterpret_cast<const unsigned char*>(WorkText.data()) + ReadPos;
  std::array<unsigned char, kWidestArgument> padded{};
  if (size_t(ReadPos) + kWidestArgument > WorkText.size()) {
    std::copy(arg, reinterpret_cast<const unsigned char*>(WorkText.data()) + WorkText.size(), padded.begin());
    arg = padded.data();
  }
  const int readPos = ReadPos;  // right after the code byte
  auto skip = [&](int bytes) {
    ReadPos += bytes;
    HiddenBytes += bytes;
  };
  auto penMoved = [&]() {
    if (p.version < 203) ++p.drawn;
    if (!p.draw) AddLineMetrics(p.tallest);
  };
  const int scaleDiv = p.textScale;
  switch (code) {
    case 1:
      character.assign(1, '\\');
      return true;
    case 2: {
      const int last = std::max(0, int(ColourTable.size()) - 1);
      ColourIndex = std::min(Three(arg) - 58254, last);
      break;
    }
    case 3:
      if (L == 5) FontSize = ClampFontSize(Two(arg) - 910);
      else if (L == 4) FontSize = ClampFontSize(arg[0] - 14);
      p.tallest = std::max(p.tallest, FontSize);
      break;
    case 4: p.tallest = Two(arg) - 910; break;
    case 5: EdgeWidth = 1; break;
    case 6: EdgeWidth = 0; break;
    case 7: p.squeeze = arg[0] - 120; break;
    case 9:
      Ruby(p, codePos);
      return false;
    case 11: p.instant = false; break;
    case 12: {
      int v = Three(arg) - 58254;
      if (v == 65535 || v == 0) v = SystemValue(SystemSlots::kTextSpeed);
      v = std::max(v, 1);
      if (p.draw) {
        auto it = SpeedMarks.try_emplace(readPos, ShownCount).first;
        HiddenBytes = int(readPos - it->second);
        Speed = v;
      }
      skip(argBytes);
      ++p.drawn;
      return false;
    }
    case 14:
      if (p.draw && readPos > PauseEndPos) {
        PauseFrames = 16;
        PauseEndPos = readPos + 1;
      }
      break;
    case 15:
      if (p.draw && readPos > KeyWaitPos) {
        KeyWaitPos = readPos;
        KeyWaitPending = 1;
      }
      break;
    case 16:
      if (p.draw) AutoClose = 1;
      break;
    case 17: FontSlot = std::clamp(int(static_cast<int8_t>(arg[0])) - 14, 0, 3); break;
    case 18: p.spacingOverride = Two(arg) - 1910; break;
    case 19: case 20: case 21: p.alignment = code - 19; break;
    case 22: case 31: case 23: case 34:
      InlineImage(p, code, codePos);
      return false;
    case 24: PenX = PenAt(int64_t{PenX} + (Two(arg) - 5910) * 100 / scaleDiv); skip(argBytes); penMoved(); return false;
    case 25: PenY = PenAt(int64_t{PenY} + (Two(arg) - 5910) * 100 / scaleDiv); skip(argBytes); penMoved(); return false;
    case 26: p.quality = 1; break;
    case 27: p.quality = 0; break;
    case 29: PenX = (Two(arg) - 5910) * 100 / scaleDiv; skip(argBytes); penMoved(); return false;
    case 30:
      PenY = (Two(arg) - 5910) * 100 / scaleDiv;
      if (p.version >= 220) p.tallest = 0;
      skip(argBytes);
      penMoved();
      return false;
    case 32: p.instant = true; break;
    case 33: EdgeColourIndex = Three(arg) - 58255; break;
    case 35: EdgeWidth = std::min(Two(arg) - 910, 9); break;
    case 36: ShadowColourIndex = Three(arg) - 58255; break;
    case 37: p.imageScale = Three(arg) - 58254; break;
    case 38: p.lineStartX = (Two(arg) - 5910) * 100 / scaleDiv; break;
    case 39:
      FontSize = ClampFontSize(FontSize + Two(arg) - 5910);
      p.tallest = std::max(p.tallest, FontSize);
      break;
    case 40: p.shadow = std::max(SystemValue(SystemSlots::kTextShadow), 1); break;
    case 41: p.shadow = 0; break;
    case 42:
      Sound(p);
      return false;
    case 43: p.rubyColour = Three(arg) - 58254; break;
    case 44: p.rubySize = Two(arg) - 910; break;
    default: break;
  }
  skip(argBytes);
  return false;
}

void TextRenderer::Ruby(Pass& p, int codePos) {
  p.tallest = std::max(p.tallest, FontSize);
  if (!p.draw) AddLineMetrics(p.tallest);
  RubyStep step;
  step.codePos = codePos;
  step.fontSlot = FontSlot;
  step.edgeWidth = EdgeWidth;
  step.quality = p.quality;
  step.keptSize = FontSize;
  step.keptColour = ColourIndex;
  if (p.version >= 230) HiddenBytes += 1;
  step.baseStart = PenX;
  RubyOn(p, step);
}

void TextRenderer::RubyOn(Pass& p, RubyStep step) {
  ++p.rubyDepth;
  RubySteps(p, step);
  --p.rubyDepth;
}

// The ruby from ReadPos on. A layout pass run in steps keeps `step` in the pass and leaves
// the rest to the next step when it reaches the pass's stop.
void TextRenderer::RubySteps(Pass& p, RubyStep& step) {
  const int length = p.Length(*this);
  const bool stoppable = !p.draw && p.rubyDepth == 1;
  auto pause = [&] {
    step.active = true;
    p.ruby = step;
  };
  int font = GlyphCache.GetFont(step.fontSlot, LayoutScale2 * step.keptSize / 2, GetFontThickness(), step.edgeWidth,
                                step.quality);
  bool comma = step.reading;
  bool stopped = false;
  // A base character is drawn unless it lies wholly off the screen; where that is changes
  // only with a code.
  Cull cull;
  bool cullStale = true;
  std::string code;
  auto plainByte = [](unsigned char c) { return c < 0x80 && c != 0x01 && c != ','; };
  while (!step.reading && ReadPos < length && !p.ended) {
    if (stoppable && ReadPos >= p.stopAt) return pause();
    const int pos = ReadPos;
    const unsigned char lead = static_cast<unsigned char>(WorkText[size_t(pos)]);
    if (plainByte(lead)) {
      // ASCII characters up to the next code, comma, longer character or stop, taken as the
      // steps below take them but with the counters in locals.
      const char* text = WorkText.data();
      const int end = stoppable ? std::min(length, p.stopAt) : length;
      const int64_t revealEnd = p.version >= 230 && p.draw && !p.instant ? int64_t(ShownCount) + HiddenBytes : INT64_MAX;
      const int steady = -LayoutScale2 * p.squeeze / 2 - (LayoutScale2 * p.tightening) / 4;
      const double drop = double(p.tallest - FontSize);
      if (p.draw && cullStale) {
        cull = CullForRuby(p, PenY + drop, font);
        cullStale = false;
      }
      p.UseFont(font);
      int readPos = pos, penX = PenX, baseWidth = step.baseWidth, baseBytes = step.baseBytes;
      do {
        const unsigned char c = static_cast<unsigned char>(text[readPos]);
        if (!plainByte(c)) break;
        ++readPos;
        ++baseBytes;
        if (readPos >= revealEnd) {
          stopped = true;
          break;
        }
        if (p.draw && !cull.rowHidden && cull.Side(penX) == 0) {
          PenX = penX;
          ReadPos = readPos;
          DrawCharacter(p, std::string(1, char(c)), font, drop, false);
        }
        int measured = p.byteWidths[c];
        if (measured == Pass::kUnmeasured) measured = p.Width(text + readPos - 1, 1, font);
        const int w = measured + steady;
        if (w >= 0) {
          penX = PenAt(int64_t{penX} + w);
          baseWidth = PenAt(int64_t{baseWidth} + w);
        }
      } while (readPos < end);
      PenX = penX;
      ReadPos = readPos;
      step.baseWidth = baseWidth;
      step.baseBytes = baseBytes;
      if (stopped) break;
      continue;
    }
    const int n = lead < 0x80 ? 1
                              : std::max(1, DxCharByteLength(WorkText.data() + pos, size_t(length - pos), TextFonts.TextCodePage));
    ReadPos += n;
    step.baseBytes += n;
    if (p.version >= 230 && p.draw && !p.instant && ReadPos >= int64_t(ShownCount) + HiddenBytes) {
      stopped = true;
      break;
    }
    const char* character = WorkText.data() + pos;
    int bytes = n;
    if (lead == 0x01) {
      if (pos + 2 < length && WorkText[size_t(pos) + 1] == '\x02' && WorkText[size_t(pos) + 2] == '\x09') {
        // A ruby inside a ruby is shown as written.
        if (pos + 3 < length) WorkText.replace(size_t(pos), 4, "\\r[\\");
        else WorkText.replace(size_t(pos), 3, "\\r[");
        ReadPos = pos;
        step.baseBytes -= n;
        continue;
      }
      code.assign(character, size_t(n));
      cullStale = true;
      if (!ApplyCode(p, code)) continue;
      if (code.empty()) code.assign(1, '\\');
      character = code.data();
      bytes = int(code.size());
    }
    if (bytes == 1 && character[0] == ',') {
      comma = true;
      break;
    }
    if (p.draw) {
      const double drop = double(p.tallest - FontSize);
      if (cullStale) {
        cull = CullForRuby(p, PenY + drop, font);
        cullStale = false;
      }
      if (!cull.rowHidden && cull.Side(PenX) == 0)
        DrawCharacter(p, std::string(character, size_t(bytes)), font, drop, false);
    }
    const int w = p.Width(character, bytes, font) - LayoutScale2 * p.squeeze / 2 -
                  (std::min(n, 2) * LayoutScale2 * p.tightening) / 4;
    if (w >= 0) {
      PenX = PenAt(int64_t{PenX} + w);
      step.baseWidth = PenAt(int64_t{step.baseWidth} + w);
    }
  }
  if (!step.reading && BreakPixelLimit >= 1) {
    if (BreakPixels + step.baseWidth > BreakPixelLimit) {
      BreakPositions.push_back(step.codePos);
      BreakPixels = step.baseWidth;
    } else {
      BreakPixels += step.baseWidth;
    }
  }
  if (comma && !stopped && (step.reading || ReadPos < length)) {
    FontSize = p.rubySize;
    font = GlyphCache.GetFont(FontSlot, LayoutScale2 * FontSize / 2, GetFontThickness(), EdgeWidth, p.quality);
    ColourIndex = p.rubyColour;
    if (!p.draw) {
      // A layout pass steps over the reading (up to and with its "]"), measuring a long one.
      if (!step.reading) step.readingStart = ReadPos;
      step.reading = true;
      bool closed = false;
      while (ReadPos < length) {
        if (stoppable && ReadPos >= p.stopAt) {
          LayOutReading(p, step.readingStart, font, ReadPos, false, false);
          FontSize = step.keptSize;
          ColourIndex = step.keptColour;
          return pause();
        }
        const unsigned char lead = static_cast<unsigned char>(WorkText[size_t(ReadPos)]);
        const int n = lead < 0x80 ? 1
                                  : std::max(1, DxCharByteLength(WorkText.data() + ReadPos, size_t(length - ReadPos),
                                                                 TextFonts.TextCodePage));
        const bool closing = lead == ']';
        ReadPos += n;
        if (p.version >= 230) HiddenBytes += n;
        if (closing) {
          closed = true;
          break;
        }
      }
      LayOutReading(p, step.readingStart, font, closed ? ReadPos - 1 : ReadPos, true, closed);
    } else {
      RubyReading measured;
      const RubyReading& reading = ReadingAt(p, ReadPos, font, measured);
      ReadPos += reading.bytes;
      if (reading.count > 0) DrawReading(p, step, reading, font);
      if (p.version >= 230) HiddenBytes += reading.bytes;
    }
  }
  if (p.version < 230) {
    HiddenBytes -= step.baseBytes;
    if (p.draw && ShownCount < ReadPos - step.baseBytes) ShownCount = ReadPos - step.baseBytes;
  }
  FontSize = step.keptSize;
  ColourIndex = step.keptColour;
}

namespace {

// The characters of a ruby's reading as they are drawn: the bytes from `at` up to `end`, each
// escaped backslash read as "\", split where the code page splits characters.
struct ReadingCharacters {
  const std::string& text;
  int at, end;
  int codePage;
  char bytes[4] = {};
  int n = 0;  // the bytes of the character Next found

  bool Next() {
    if (at >= end) return false;
    n = 0;
    bytes[n++] = Byte();
    const unsigned char lead = static_cast<unsigned char>(bytes[0]);
    const int length = lead < 0x80 ? 1 : std::max(1, DxCharByteLength(bytes, sizeof bytes, codePage));
    while (n < length && at < end) bytes[n++] = Byte();
    return true;
  }
  char Byte() {
    if (text[size_t(at)] == '\x01' && at + 3 <= end && text.compare(size_t(at), 3, TextCode::kEscapedBackslashBytes, 3) == 0) {
      at += 3;
      return '\\';
    }
    return text[size_t(at++)];
  }
};

}  // namespace

// Measures the reading's characters from reading.at on: up to `known`, its end, when it is
// `whole`; else those that surely end before `known` (the bytes from there on are read but
// their end is not known yet).
void TextRenderer::MeasureReading(Pass& p, RubyReading& reading, int known, bool whole) {
  // A character is at most four bytes, each of them an escape of three.
  const int last = whole ? known : known - 15;
  const char* text = WorkText.data();
  p.UseFont(reading.font);
  const int* byteWidths = p.byteWidths.data();
  // The loop keeps its counters in locals; an ASCII byte other than the escape's is a
  // character by itself, measured already but for its first time.
  int64_t pen = reading.width;
  int at = reading.at, index = reading.count, widest = reading.widest;
  int nextMark = (index / kReadingMarkEvery + 1) * kReadingMarkEvery;
  while (at < last) {
    if (index == nextMark) {
      reading.marks.push_back(ReadingMark{at, index, pen});
      nextMark += kReadingMarkEvery;
    }
    const unsigned char c = static_cast<unsigned char>(text[at]);
    int w = c < 0x80 && c != 0x01 ? byteWidths[c] : Pass::kUnmeasured;
    if (w != Pass::kUnmeasured) {
      ++at;
    } else {
      ReadingCharacters chars{WorkText, at, known, TextFonts.TextCodePage};
      chars.Next();
      at = chars.at;
      w = p.Width(chars.bytes, chars.n, reading.font);
    }
    w = std::max(0, w);
    pen += w;
    widest = std::max(widest, w);
    ++index;
  }
  reading.at = at;
  reading.count = index;
  reading.width = pen;
  reading.widest = widest;
  if (whole) {
    reading.whole = true;
    reading.end = known;
  }
}

// The layout pass has read the reading from `start` up to `known` (`whole`: to its end, then
// `closed` by a "]" or by the end of the text): a long reading is measured as far as that,
// and kept.
void TextRenderer::LayOutReading(Pass& p, int start, int font, int known, bool whole, bool closed) {
  auto kept = RubyReadings.find(start);
  if (kept == RubyReadings.end() && known - start < kReadingKeptFrom) return;
  if (kept == RubyReadings.end() || kept->second.font != font) {
    RubyReading fresh;
    fresh.font = font;
    fresh.start = fresh.at = start;
    kept = RubyReadings.insert_or_assign(start, std::move(fresh)).first;
  }
  RubyReading& reading = kept->second;
  if (reading.whole) return;
  MeasureReading(p, reading, known, whole);
  if (reading.whole) reading.bytes = known + (closed ? 1 : 0) - start;
}

const TextRenderer::RubyReading& TextRenderer::ReadingAt(Pass& p, int start, int font, RubyReading& scratch) {
  auto kept = RubyReadings.find(start);
  if (kept != RubyReadings.end() && kept->second.whole && kept->second.font == font) return kept->second;
  bool cut = false;
  const int pos = ArgumentEnd(p, start, &cut);
  const bool closed = !cut;
  scratch = RubyReading{};
  scratch.font = font;
  scratch.start = scratch.at = start;
  MeasureReading(p, scratch, pos, true);
  scratch.bytes = pos + (closed ? 1 : 0) - start;
  if (scratch.bytes < kReadingKeptFrom) return scratch;
  RubyReading& reading = RubyReadings[start];
  reading = std::move(scratch);
  return reading;
}

// Draws the reading over the base that ends at the pen: wider than the base, as one string
// centred on it; else each character in its equal share of the base. Only what can reach the
// screen is drawn: a wide string from its first character on the screen to its last.
void TextRenderer::DrawReading(Pass& p, const RubyStep& step, const RubyReading& reading, int font) {
  const int keptPenX = PenX, keptPenY = PenY;
  PenY = PenY + p.tallest - step.keptSize - LayoutScale2 * p.rubySize / 2;
  const Cull cull = CullForRuby(p, PenY, font);
  auto drawAt = [&](int64_t penX, const std::string& characters) {
    PenX = int(std::clamp<int64_t>(penX, INT_MIN, INT_MAX));
    DrawCharacter(p, characters, font, 0, false);
  };
  const int base = keptPenX - step.baseStart;
  if (!cull.rowHidden && base < reading.width) {
    const int64_t left = (int64_t{step.baseStart} + keptPenX) / 2 - reading.width / 2;
    const ReadingMark mark = reading.LastMarkBefore([&](const ReadingMark& m) { return cull.Side(left + m.pen) < 0; });
    ReadingCharacters chars{WorkText, mark.at, reading.end, TextFonts.TextCodePage};
    int64_t pen = left + mark.pen, first = pen;
    std::string shown;
    while (chars.Next()) {
      const int side = cull.Side(pen);
      if (side > 0) break;
      if (side == 0) {
        if (shown.empty()) first = pen;
        shown.append(chars.bytes, size_t(chars.n));
      }
      pen += std::max(0, p.Width(chars.bytes, chars.n, font));
    }
    if (!shown.empty()) drawAt(first, shown);
  } else if (!cull.rowHidden) {
    const int share = base / reading.count;
    // Character k lies between these pens, whatever its width.
    auto leftmost = [&](int64_t k) { return step.baseStart + k * share + (share - reading.widest) / 2; };
    auto rightmost = [&](int64_t k) { return step.baseStart + k * share + share / 2; };
    const ReadingMark mark = reading.LastMarkBefore([&](const ReadingMark& m) { return cull.Side(rightmost(m.index)) < 0; });
    ReadingCharacters chars{WorkText, mark.at, reading.end, TextFonts.TextCodePage};
    for (int64_t k = mark.index; chars.Next(); ++k) {
      if (cull.Side(leftmost(k)) > 0) break;
      const int w = std::max(0, p.Width(chars.bytes, chars.n, font));
      const int64_t penX = step.baseStart + k * share + (share - w) / 2;
      if (cull.Side(penX) == 0) drawAt(penX, std::string(chars.bytes, size_t(chars.n)));
    }
  }
  PenX = keptPenX;
  PenY = keptPenY;
}

void TextRenderer::Sound(Pass& p) {
  bool cut = false;
  const int start = ReadPos;
  int lastStart = start;
  int end = ArgumentEnd(p, ReadPos, &cut, &lastStart);
  ReadPos = cut ? end : end + 1;
  HiddenBytes += ReadPos - start;
  // Without its "]" the argument runs to the end of the text, hidden whole, but a last
  // character of one byte (the text's last byte) ends it without being taken.
  if (cut && end > start && lastStart == end - 1) end = lastStart;
  // A drawing pass has nothing left to do for a sound played or refused already.
  if (p.draw) {
    const auto done = SoundMarks.find(ReadPos);
    if (done != SoundMarks.end() && done->second == 2) return;
  }
  if (end - start > kLongestArgument) {
    if (SoundMarks.try_emplace(ReadPos, 2).second)
      ReportOnce(ReadPos, kMissingSound, GetMessageText(L"【エラー】\\seで指定されたファイルが見つかりません！"),
                 NameForReport(WorkText.substr(size_t(start), kShownOfName + 1)));
    return;
  }
  // Codes inside the argument are written back as they were written.
  std::string arg = DecodeTextCodes(WorkText.substr(size_t(start), size_t(end - start)));
  if (arg.empty()) return;
  int volume = 100, tempo = 100;
  std::string name = arg;
  if (arg[0] == '<' && (arg.find("VOL=") != std::string::npos || arg.find("FREQ=") != std::string::npos) &&
      arg.size() >= 5 && arg.find('>') != std::string::npos) {
    const size_t vol = arg.find("VOL="), freq = arg.find("FREQ=");
    if (vol != std::string::npos) volume = LeadingNumber(arg, vol + 4);
    if (freq != std::string::npos) tempo = LeadingNumber(arg, freq + 5);
    name = arg.substr(arg.find('>') + 1);
  }
  const int key = ReadPos;
  // A name outside the game folder is refused in every pass, so no pass plays it.
  if (!IsPathInsideGameFolder(name)) {
    if (!p.draw)
      ReportOnce(key, kOutsideFolder, GetMessageText(L"上位フォルダ(../)のファイルにはアクセスできません。"),
                 NameForReport(name));
    SoundMarks[key] = 2;
    return;
  }
  auto it = SoundMarks.find(key);
  if (it == SoundMarks.end()) {
    SoundMarks[key] = 1;
    if (name.size() > kLongestFileName || TextSound.playByName(2, 0, 0, volume, tempo, 0, 0, 0, name) == -1) {
      ReportOnce(key, kMissingSound, GetMessageText(L"【エラー】\\seで指定されたファイルが見つかりません！"),
                 NameForReport(name));
      SoundMarks[key] = 2;
    }
    it = SoundMarks.find(key);
  }
  if (it->second == 1 && p.draw && ShownCount + HiddenBytes >= key) {
    it->second = 2;
    TextSound.play(2, TextSound.playByName(2, 0, 0, volume, tempo, 0, 0, 0, name), 0, 0, 0, 0);
  }
}

void TextRenderer::InlineImage(Pass& p, int code, int codePos) {
  const int length = p.Length(*this);
  if (LinePenWidths.size() < size_t(LineIndex) + 1) LinePenWidths.resize(size_t(LineIndex) + 1, 0);
  const bool nearest = code == 31 || code == 34;
  int image = -1, w = 0, h = 0, sub = -1;
  if (code == 22 || code == 31) {
    const auto* arg = reinterpret_cast<const unsigned char*>(WorkText.data()) + ReadPos;
    const int n = Three(arg) - 58254;
    ReadPos += 3;
    HiddenBytes += p.version >= 340 ? 2 : 0;
    if (n > 9999 || n < 0 || size_t(n) >= IconList.IconHandles.size() || IconList.IconHandles[size_t(n)] <= 0) return;
    image = IconList.IconHandles[size_t(n)];
    w = IconList.IconWidths[size_t(n)] * p.imageScale / 100;
    h = IconList.IconHeights[size_t(n)] * p.imageScale / 100;
  } else {
    const int before = ReadPos;
    bool cut = false;
    const int end = ArgumentEnd(p, ReadPos, &cut);
    ReadPos = cut ? end : end + 1;
    if (p.version >= 340) HiddenBytes += ReadPos - before - 1;
    const size_t bytes = size_t(end - before);
    // The argument's beginning, enough for a report.
    auto beginning = [&] { return NameForReport(WorkText.substr(size_t(before), std::min(bytes, kShownOfName + 1))); };
    if (cut && !p.draw)
      ReportOnce(codePos, kNoClosingBracket,
                 GetMessageText(L"【エラー】\\i,\\iS,\\img,\\imgS[ の末尾の \"]\" が見つかりませんでした"), beginning());
    (void)length;
    if (bytes == 0) return;
    // A name refused or missing once is so in every pass of this text.
    if (ReportedFaults.count(int64_t{codePos} * 16 + kMissingImage) ||
        ReportedFaults.count(int64_t{codePos} * 16 + kOutsideFolder))
      return;
    if (bytes > kLongestArgument) {
      ReportOnce(codePos, kMissingImage, GetMessageText(L"【エラー】\\i,\\iS,\\img,\\imgSで指定されたファイルが見つかりません！"),
                 beginning());
      return;
    }
    // Codes inside the name are written back as they were written.
    std::string text = DecodeTextCodes(WorkText.substr(size_t(before), bytes));
    if (text.empty()) return;
    if (!IsPathInsideGameFolder(text)) {
      ReportOnce(codePos, kOutsideFolder, GetMessageText(L"上位フォルダ(../)のファイルにはアクセスできません。"),
                 NameForReport(text));
      return;
    }
    enum { kNone, kCut, kAnime, kDiv } option = kNone;
    std::string name = text;
    int a = 0, b = 0, c = 0, d = 0;
    if (text[0] == '<') {
      auto number = [&](const std::string& key, size_t limit) {
        size_t at = text.find(key);
        return at == std::string::npos ? 0 : LeadingNumber(text, at + key.size(), limit);
      };
      const size_t close = text.find('>');
      if (text.rfind("<CUT/X", 0) == 0 && text.size() >= 14 && close != std::string::npos) {
        option = kCut;
        a = LeadingNumber(text, 6);
        b = number("-", 9);
        const size_t y = text.find("/Y");
        c = y == std::string::npos ? 0 : LeadingNumber(text, y + 2);
        const size_t dash = y == std::string::npos ? std::string::npos : text.find('-', y);
        d = dash == std::string::npos ? 0 : LeadingNumber(text, dash + 1);
      } else if ((text.rfind("<ANIME/X", 0) == 0 && text.size() >= 14) ||
                 (text.rfind("<DIV/X", 0) == 0 && text.size() >= 12)) {
        option = text[1] == 'A' ? kAnime : kDiv;
        const size_t x = text.find("/X") + 2, y = text.find("/Y");
        a = std::max(1, LeadingNumber(text, x, 4));
        b = y == std::string::npos ? 1 : std::max(1, LeadingNumber(text, y + 2, 4));
        const size_t slash = y == std::string::npos ? std::string::npos : text.find('/', y + 2);
        c = slash == std::string::npos ? 1 : std::max(1, LeadingNumber(text, slash + 1, 4));
      }
      if (option != kNone && close != std::string::npos) name = text.substr(close + 1);
      else option = kNone;
    }
    // A file that failed once is not tried again for this text: its loader reports too.
    if (name.size() > kLongestFileName || !LoadGraphic(1, 1, name, 0)) {
      ReportOnce(codePos, kMissingImage, GetMessageText(L"【エラー】\\i,\\iS,\\img,\\imgSで指定されたファイルが見つかりません！"),
                 NameForReport(name));
      return;
    }
    auto found = ImageCache.index.find(name);
    if (found == ImageCache.index.end() || found->second <= 0 || size_t(found->second) >= ImageCache.entries.size())
      return;
    const ImageCacheEntry& entry = ImageCache.entries[size_t(found->second)];
    image = entry.handles.empty() ? -1 : entry.handles[0];
    int W = 0, H = 0;
    if (DxGetImageSize(image, &W, &H) != 0) return;
    if (option == kNone) {
      w = W * p.imageScale / 100;
      h = H * p.imageScale / 100;
    } else {
      int sx = 0, sy = 0, sw = 0, sh = 0;
      if (option == kCut) {
        // The rectangle is cut to the image; an empty one draws nothing.
        sx = std::clamp(a, 0, W);
        sy = std::clamp(c, 0, H);
        sw = std::clamp(b - a, 0, W - sx);
        sh = std::clamp(d - c, 0, H - sy);
        if (sw <= 0 || sh <= 0) return;
      } else {
        const int cw = std::max(1, W / a), ch = std::max(1, H / b);
        const int perRow = std::max(1, W / cw), rows = std::max(1, H / ch), cells = perRow * rows;
        const int index = option == kAnime ? (SystemValue(SystemSlots::kFrameClock) / c) % cells : std::clamp(c, 1, cells) - 1;
        sx = (index % perRow) * cw;
        sy = (index / perRow) * ch;
        sw = cw;
        sh = ch;
      }
      sub = DxCreateSubImage(sx, sy, sw, sh, image);
      if (sub <= 0) return;
      image = sub;
      w = sw * p.imageScale / 100;
      h = sh * p.imageScale / 100;
    }
  }
  const int keptSampling = DxGetSampling();
  if (p.draw && nearest) DxSetSampling(0);
  p.tallest = std::max(p.tallest, h);
  if (p.draw) {
    const double a = LineShift(p);
    const int S = p.screenScale;
    const int lf = p.lineFactor;
    if (p.angle == 0) {
      const double fx = int(PenX * p.scaleX) + OriginX;
      const double fy = int((PenY - h + p.tallest) * p.scaleY) + OriginY;
      const bool visible = -(int(w * p.scaleX) + 2 * p.chipSize) * S < fx && fx < (ScreenWidth / S) * S &&
                           -(int(h * p.scaleY) + 2 * p.chipSize) * S < fy && fy < (ScreenHeight / S) * S;
      if (visible) {
        if (p.textScale == 100) {
          DxDrawImageStretched(int(a + OriginX + int(PenX * p.scaleX)), int(int((PenY - h + p.tallest) * p.scaleY) + OriginY),
                               int(a + OriginX + int((PenX + LayoutScale2 * w / 2) * p.scaleX)),
                               int((PenY + p.tallest + (LayoutScale2 - 2) * h / 2) * p.scaleY + OriginY), image, 1);
        } else {
          DxDrawImageStretched(int(a + OriginX + PenX * p.scaleX),
                               int(((p.tallest - 2 * h / lf) * lf / 2 + PenY) * p.scaleY + OriginY),
                               int(a + OriginX + ((lf * w) / S + PenX) * p.scaleX),
                               int((lf * p.tallest / 2 + PenY) * p.scaleY + OriginY), image, 1);
        }
      }
    } else {
      const double dx = a + PenX * p.scaleX;
      const double dy = p.textScale == 100 ? (PenY - h + p.tallest) * p.scaleY
                                           : ((p.tallest - 2 * h / lf) * lf / 2 + PenY) * p.scaleY;
      const double c = std::cos(p.angle), s = std::sin(p.angle);
      DxDrawImageTransformedF(float(OriginX + dx * c - dy * s), float(OriginY + dx * s + dy * c), 0, 0,
                              float(S * p.scaleX * p.imageScale / 100), float(S * p.scaleY * p.imageScale / 100),
                              float(p.angle), image, 1, 0, 0);
    }
  }
  const int w2 = p.textScale == 200 ? w * (2 / p.screenScale) : w;
  const int advance = LayoutScale2 * w2 / 2 - LayoutScale2 * p.squeeze / 2;
  PenX = PenAt(int64_t{PenX} + advance);
  if (BreakPixelLimit >= 1) {
    if (BreakPixels + advance > BreakPixelLimit) {
      BreakPositions.push_back(codePos);
      BreakPixels = advance;
    } else {
      BreakPixels += advance;
    }
  }
  ++p.drawn;
  if (!p.draw) AddLineMetrics(p.tallest);
  if (p.draw && nearest) DxSetSampling(NearestSampling == 1 ? 0 : keptSampling);
  if (sub > 0) DxCloseHandle(sub);
}

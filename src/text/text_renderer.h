// One displayed text with everything needed to lay it out and reveal it: the message and
// choice windows own one each, every text picture owns one, and the string command's line
// breaking builds one for a single layout pass.
//
// The text is already expanded: drawing codes stand in their encoded form (0x01, length,
// code byte, arguments). A pass walks it byte by byte; a layout pass (draw = false) measures
// the lines, a drawing pass also draws the characters the reveal has reached.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct TextRenderer {
  struct Pass;  // the state of one pass (text_renderer.cpp)
  struct RubyStep;

  std::string WorkText;       // the text being laid out and drawn (a copy taken at reset)
  std::string SourceText;     // the text the owner sets
  std::string LaidOutSource;  // SourceText at the last reset; an owner clears it to force one
  float OriginX = 0, OriginY = 0;
  int32_t PenX = 0, PenY = 0;  // layout pixels from the origin
  int32_t LineIndex = 0;
  int32_t ReadPos = 0;
  int32_t ColourIndex = 0;
  int32_t FontSize = 24;   // layout units
  int32_t EdgeWidth = 0;   // 0..9
  double Speed = 240.0;    // reveal units per 30 frames (applied by the owners)
  double ShownCount = 0.0; // reveal units shown; 1,000,000 = everything
  double PreviousShown = 0.0;
  uint8_t Instant = 0;
  std::vector<int32_t> LineWidths, LineTops, LineHeights, LinePenWidths;
  int32_t FontSlot = 0;
  uint8_t KeyWaitPending = 0;
  uint8_t AutoClose = 0;
  int32_t PauseEndPos = 0;
  int32_t PauseFrames = 0;
  int32_t KeyWaitPos = 0;
  int32_t MaxLineWidth = 0;
  int32_t MaxLinePenWidth = 0;
  int32_t HiddenBytes = 0;   // bytes that are no reveal units
  int32_t LayoutScale2 = 1;  // twice the pixels per layout unit
  uint8_t ColourTableStale = 1;
  int32_t EdgeColourIndex = -1;
  int32_t ShadowColourIndex = -1;
  std::vector<uint32_t> ColourTable;
  int32_t NearestSampling = 0;  // text pictures drawn with nearest-pixel sampling
  int32_t RubySize;
  int32_t OwnerMapEvent = -1, OwnerCommonEvent = -1, OwnerLine = -1;
  double DefaultSpeed = 240.0;
  std::unordered_map<int32_t, double> SpeedMarks;  // "\sp[" position -> ShownCount when first reached
  std::unordered_map<int32_t, int32_t> SoundMarks; // "\se[" end position -> 1 loaded, 2 played or failed
  int32_t BreakUnitLimit = 0, BreakPixelLimit = 0;
  int32_t BreakUnits = 0, BreakPixels = 0;
  std::vector<int32_t> BreakPositions;
  // Reports already made for this text, by byte position and kind: each fault is reported
  // once per text, not in every pass of every frame.
  std::set<int64_t> ReportedFaults;

  TextRenderer();
  void CopyAssign(const TextRenderer& other) { *this = other; }

  void Reset();
  // One pass: layout only (draw = false) or layout and drawing; angle in radians. While a
  // layout of the same text is under way (LayOut) a drawing pass draws nothing; any other
  // pass ends that layout.
  void Draw(double scaleX, double scaleY, bool draw, double angle);
  // The layout pass at scale 1, angle 0 a share at a time, for a text too long to lay out
  // within one frame: goes on in steps of about `bytes` bytes of the text (at least one
  // character), one step and then more until `until` has passed, and answers whether the
  // pass is done. Carried to the end with nothing changed between the calls, it leaves what
  // Draw(1, 1, false, 0) leaves. A changed text starts afresh.
  bool LayOut(size_t bytes, std::chrono::steady_clock::time_point until = {});
  // A layout of the current text is under way.
  bool LayingOut() const { return PendingLayout.pass && SourceText == LaidOutSource; }
  // A layout pass at scale 1, angle 0: the widest line and the bottom of the lowest line.
  void MeasureLines(int& width, int& height);
  // The widest line and the bottom of the lowest line, as the lines stand from the last pass.
  void LineBox(int& width, int& height) const;
  void AddLineMetrics(int lineHeight);
  uint32_t GetColour(int index) const;

 private:
  // The layout pass carried from one LayOut to the next; a copy of the renderer copies it.
  struct CarriedPass {
    std::unique_ptr<Pass> pass;
    CarriedPass();
    ~CarriedPass();
    CarriedPass(const CarriedPass& other);
    CarriedPass& operator=(const CarriedPass& other);
  };
  CarriedPass PendingLayout;

  // What drawing a ruby's reading needs: where it ends, how many characters it has (each
  // escaped backslash read as "\") and their widths in the reading's font, with a mark every
  // kReadingMarkEvery characters so that a drawing pass starts near the screen instead of at
  // the reading's first character. A long reading's is found once per text, by the layout
  // pass as it steps over the reading (a share at a time when the pass is), and kept by the
  // reading's first byte.
  struct ReadingMark {
    int32_t at = 0;     // the character's first byte in WorkText
    int32_t index = 0;  // the character's number in the reading
    int64_t pen = 0;    // the widths of the characters before it
  };
  struct RubyReading {
    int32_t font = -1;   // the font the widths are of
    int32_t start = 0;   // its first byte
    int32_t at = 0;      // the first byte not measured yet
    bool whole = false;  // measured to its end
    int32_t end = 0;     // the byte after its characters
    int32_t bytes = 0;   // its bytes with the "]" that ends it
    int32_t count = 0;   // its characters
    int64_t width = 0;   // the sum of their widths
    int32_t widest = 0;  // the widest of them
    std::vector<ReadingMark> marks;  // at characters kReadingMarkEvery, 2 kReadingMarkEvery ...
    // The last mark for which `before` holds, the reading's start when none: `before` holds
    // for the marks up to some point and for none after it.
    template <class Before>
    ReadingMark LastMarkBefore(Before before) const {
      size_t low = 0, high = marks.size();
      while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (before(marks[mid])) low = mid + 1;
        else high = mid;
      }
      return low == 0 ? ReadingMark{start, 0, 0} : marks[low - 1];
    }
  };
  static constexpr int kReadingMarkEvery = 4096;
  static constexpr int kReadingKeptFrom = 1024;  // bytes; a shorter reading is measured in each pass
  std::unordered_map<int32_t, RubyReading> RubyReadings;

  void BeginPass(Pass& p, double scaleX, double scaleY, bool draw, double angle);
  // Runs the pass on from ReadPos; true when it stopped at stopAt with text left.
  bool RunPass(Pass& p, int stopAt);
  bool ApplyCode(Pass& p, std::string& character);
  void LineBreak(Pass& p);
  void DrawCharacter(Pass& p, const std::string& character, int font, double drop, bool cull);
  void Advance(Pass& p, const std::string& character, int pos, int font);
  enum class PlainRun { kNone, kTaken, kStop };
  PlainRun TakePlainRun(Pass& p, bool draw, int stopAt);
  struct Cull;
  double LineShift(const Pass& p) const;
  Cull CullAtLine(const Pass& p) const;
  Cull CullForRuby(const Pass& p, double top, int font) const;
  void Ruby(Pass& p, int codePos);
  void RubyOn(Pass& p, RubyStep step);
  void RubySteps(Pass& p, RubyStep& step);
  void MeasureReading(Pass& p, RubyReading& reading, int known, bool whole);
  void LayOutReading(Pass& p, int start, int font, int known, bool whole, bool closed);
  const RubyReading& ReadingAt(Pass& p, int start, int font, RubyReading& scratch);
  void DrawReading(Pass& p, const RubyStep& step, const RubyReading& reading, int font);
  void Sound(Pass& p);
  void InlineImage(Pass& p, int code, int codePos);
  int ArgumentEnd(const Pass& p, int from, bool* cut, int* lastStart = nullptr) const;
  void ReportOnce(int pos, int kind, const std::string& message, const std::string& detail);
};

// Where the sound code's requests go: the sound manager's play-by-name and play.
struct TextSoundCalls {
  int (*playByName)(int kind, int fade, int loopPosition, int volume, int tempo, int startPosition, int pan,
                    int channel, const std::string& name);
  void (*play)(int kind, int number, int a, int b, int c, int d);
};
extern TextSoundCalls TextSound;

// A font size brought into the range the screen scale and the game data allow.
int ClampFontSize(int size);
// The thickness passed with every font request.
int GetFontThickness();

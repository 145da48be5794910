/*
 * Works out each frame how the text-input field looks, then draws it. PlanTextInputDraw follows
 * child interpreters to the innermost one and gives nothing when it has no field handle. Otherwise
 * it joins the colours from TextInputColours with a place from system slots, multiplied by the
 * screen scale, and a font type. DrawTextInput walks the chain again and passes that handle and
 * look to DrawTextInputField.
 */
#include "interpreter/text_input_draw.h"

#include <algorithm>

#include "gamedata/database.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "interpreter/event_interpreter.h"

namespace {

constexpr int kTextColourType = 12;
constexpr int kCandidateRaise = 70;
constexpr double kDarkLimit = 70.0;
constexpr int kFieldX = 40, kFieldY = 41, kFieldFontMode = 42;

// Each component is clamped to 0..255 and packed as 0xRRGGBB; {300, -5, 16} gives 0xFF0010.
uint32_t Pack(TextInputRgb c) {
  const auto part = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return part(c.r) << 16 | part(c.g) << 8 | part(c.b);
}

TextInputRgb ListColour(int n) {
  // Negative database values read as 0.
  const auto field = [n](int f) { return std::max(SystemDatabase.ReadInt(kTextColourType, n, f), 0); };
  return {field(0), field(1), field(2)};
}

}  // namespace

TextInputLook TextInputColours(TextInputRgb c10, TextInputRgb c11, TextInputRgb c12) {
  TextInputLook look;
  look.text = look.cursor = look.imeCursor = Pack(c10);
  look.imeTextBackground = Pack(c11);
  look.imeUnderline = look.imeModeText = Pack(c12);
  look.imeSelection = Pack({255, 255, 255});
  // A luma-weighted brightness. (60, 60, 60) weighs 60, which is at most 70, so the background is
  // (130, 130, 130), that is 0x828282. (100, 100, 100) weighs 100, which gives black, 0.
  const double weight = 0.299 * c10.r + 0.587 * c10.g + 0.114 * c10.b;
  // Raised components stop at 255 instead of spilling into the next one when packed.
  look.candidateBackground =
      weight <= kDarkLimit ? Pack({c10.r + kCandidateRaise, c10.g + kCandidateRaise, c10.b + kCandidateRaise}) : 0;
  return look;
}

int TextInputFontType(int fontMode) {
  switch (fontMode) {
    case 0: return 0;   // plain
    case 2: return 1;   // edged
    case 3: return 3;   // anti-aliased with edge (the kit's 35)
    default: return 2;  // anti-aliased (the kit's 34)
  }
}

std::optional<TextInputLook> PlanTextInputDraw(const Game_EventInterpreter& in) {
  const Game_EventInterpreter* inner = &in;
  while (inner->child) inner = inner->child.get();
  if (inner->textInputHandle == 0) return std::nullopt;
  TextInputLook look = TextInputColours(ListColour(10), ListColour(11), ListColour(12));
  const SystemSlots& slots = LiveSystemSlots;
  // A scale of 0 or below counts as 1, so the field's place is never pulled to the origin.
  const int scale = std::max(ScreenScale, 1);
  look.x = slots.value[kFieldX] * scale;
  look.y = slots.value[kFieldY] * scale;
  // Modes other than 0, 2 and 3, including out-of-range ones, give type 2.
  look.fontType = TextInputFontType(slots.value[kFieldFontMode]);
  return look;
}

void DrawTextInput(const Game_EventInterpreter& in) {
  const std::optional<TextInputLook> look = PlanTextInputDraw(in);
  if (!look) return;
  const Game_EventInterpreter* inner = &in;
  while (inner->child) inner = inner->child.get();
  DrawTextInputField(inner->textInputHandle, *look);
}

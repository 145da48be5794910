// Hidden codes 1 to 6: measuring, cutting and wrapping texts.
#include <string>

#include "foundation/string_helpers.h"
#include "foundation/text_codes.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/hidden_code_params.h"
#include "interpreter/hidden_codes.h"
#include "picture/picture_list.h"
#include "text/text_expand.h"
#include "text/text_renderer.h"

namespace {

constexpr char kMissingMarker[] = "<<Error>> Missing \">>\"";
constexpr char kMissingSeparator[] = "<<Error>> Missing \"_\"";

size_t LiteralLength(HiddenCode code) { return std::string(HiddenCodeLiteral(code)).size(); }

std::string Expand(Game_EventInterpreter& self, const std::string& text) {
  return ExpandTextCodes(text, self.mapEventId, self.commonEventId, self.mapId, false, GetPictureFileName);
}

// Every backslash, plain or in its encoded form, becomes the replacement.
std::string ReplaceBackslashes(std::string text, const std::string& replacement) {
  // The encoded backslash form is replaced first, then the plain backslash.
  text = ReplaceAll(std::move(text), TextCode::kEscapedBackslashBytes, replacement);
  return ReplaceAll(std::move(text), "\\", replacement);
}

std::string StringWidthCount(Game_EventInterpreter& self, const std::string& text) {
  std::string body = text.substr(LiteralLength(HiddenCode::kGetStringWidthCount));
  // Backslashes become "X" before expansion, so none is read as a code and each still counts one
  // column.
  body = StripEscapes(Expand(self, ReplaceBackslashes(std::move(body), "X")));
  std::string plain;
  plain.reserve(body.size());
  // Line breaks are dropped, so they add no width.
  for (char c : body)
    if (c != '\r' && c != '\n') plain += c;
  return std::to_string(Utf8DisplayWidth(plain.c_str()));
}

std::string CutStringWidthCount(Game_EventInterpreter& self, const std::string& text) {
  const int32_t n = HiddenNumberAt(text, LiteralLength(HiddenCode::kCutStringWidthCount));
  // Backslashes are held as \x04 through expansion and escape stripping, then restored, so they
  // stay literal in the cut text.
  std::string body = ReplaceBackslashes(HiddenTail(text), "\x04");
  body = StripEscapes(Expand(self, body));
  body = ReplaceAll(std::move(body), "\x04", "\\");
  // The width is compared unsigned: a negative n keeps the whole text.
  return TruncateToWidth(body, static_cast<unsigned int>(n), false);
}

// Codes 3 and 4: a "_" b ">>" text after the literal.
struct CutRange {
  int32_t a = 0, b = 0;
  std::string text;
  const char* error = nullptr;
};
// a follows the literal, "_" is searched from one byte on, b follows the "_", and ">>" is searched
// after that. Example: "2_5>>abc" gives a=2, b=5 and the text "abc". The first missing mark sets
// the error.
CutRange ReadCutRange(const std::string& text, size_t literalLength) {
  CutRange r;
  r.a = HiddenNumberAt(text, literalLength);
  const size_t separator = text.find('_', literalLength + 1);
  if (separator == std::string::npos) {
    r.error = kMissingSeparator;
    return r;
  }
  r.b = HiddenNumberAt(text, separator + 1);
  const size_t marker = text.find(">>", separator + 2);
  if (marker == std::string::npos) {
    r.error = kMissingMarker;
    return r;
  }
  r.text = text.substr(marker + 2);
  return r;
}

std::string CutString(Game_EventInterpreter&, const std::string& text) {
  const CutRange r = ReadCutRange(text, LiteralLength(HiddenCode::kCutString));
  return r.error ? std::string(r.error) : Utf8Substr(r.text, r.a, r.b);
}

std::string CutLineString(Game_EventInterpreter&, const std::string& text) {
  const CutRange r = ReadCutRange(text, LiteralLength(HiddenCode::kCutLineString));
  return r.error ? std::string(r.error) : ExtractLines(r.text, r.a, r.b);
}

// Codes 5 and 6: a layout pass records where each line passes the width; a line feed goes
// in before each such position.
std::string AutoReturn(Game_EventInterpreter& self, const std::string& text, HiddenCode code) {
  const int32_t n = HiddenNumberAt(text, LiteralLength(code));
  // Only the presence of ">>" is checked here; the text itself comes from HiddenTail.
  if (text.find(">>", LiteralLength(code)) == std::string::npos) return kMissingMarker;
  std::string expanded = Expand(self, HiddenTail(text));
  TextRenderer renderer;
  renderer.SourceText = expanded;
  if (code == HiddenCode::kAutoReturnWidthCount) {
    renderer.BreakUnitLimit = n;
  } else {
    renderer.BreakPixelLimit = n;
  }
  // The draw runs only to fill BreakPositions.
  renderer.Draw(1.0, 1.0, false, 0.0);
  size_t inserted = 0;
  for (int32_t position : renderer.BreakPositions) {
    if (position < 0) continue;
    // Positions refer to the text before any insertion, so each is shifted by the line feeds
    // already inserted. Example: 3 and 6 on "abcdefgh" give "abc\ndef\ngh".
    const size_t at = static_cast<size_t>(position) + inserted;
    if (at > expanded.size()) break;
    expanded.insert(at, 1, '\n');
    ++inserted;
  }
  return expanded;
}

std::string AutoReturnCount(Game_EventInterpreter& self, const std::string& text) {
  return AutoReturn(self, text, HiddenCode::kAutoReturnWidthCount);
}
std::string AutoReturnPx(Game_EventInterpreter& self, const std::string& text) {
  return AutoReturn(self, text, HiddenCode::kAutoReturnWidthPx);
}

}  // namespace

void RegisterTextHiddenCodes() {
  RegisterHiddenCode(HiddenCode::kGetStringWidthCount, StringWidthCount);
  RegisterHiddenCode(HiddenCode::kCutStringWidthCount, CutStringWidthCount);
  RegisterHiddenCode(HiddenCode::kCutString, CutString);
  RegisterHiddenCode(HiddenCode::kCutLineString, CutLineString);
  RegisterHiddenCode(HiddenCode::kAutoReturnWidthCount, AutoReturnCount);
  RegisterHiddenCode(HiddenCode::kAutoReturnWidthPx, AutoReturnPx);
}

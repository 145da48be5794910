// The string command (122): an operand text from a literal, a string variable, a string
// variable named by a variable or the keyboard, one of twenty operations on it and on the
// target's text, and the store of the result. The file and folder operations live in
// string_file_ops.cpp.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/error_report.h"
#include "foundation/string_helpers.h"
#include "foundation/text_encoding.h"
#include "gamedata/basic_settings.h"
#include "gamedata/data_file.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/commands_variable.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/regex_match.h"
#include "interpreter/string_command.h"
#include "interpreter/string_read_wait.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "sound_input/download_state.h"
#include "sound_input/text_input_seams.h"
#include "text/font_settings.h"
#include "text/text_codes.h"
#include "text/text_expand.h"
#include "text/text_renderer.h"

namespace {

constexpr int32_t kIndirectTarget = 0x10;
constexpr int32_t kInputMayCancel = 0x1000;
constexpr int32_t kInputStartsWithTarget = 0x2000;
constexpr int kExpandTwiceBelowVersion = 340;
constexpr int kEncodeStrippedFromVersion = 356;
constexpr int kInputLengthInBytesFromVersion = 230;
constexpr int kMinInputLength = 4;
constexpr int kMaxInputLength = 5000;
constexpr size_t kFontStyleByte = 14;  // basic settings: 0 anti-aliased text
constexpr int kKitFontPlain = 0;
constexpr int kKitFontAntialiased = 2;
const std::string kLiteralBackslash = "\x01\x02\x01";
const std::string kNotFound = "<<NotFound>>";

enum class Source { kLiteral = 0, kVariable = 1, kNamedVariable = 2, kKeyboard = 3 };

std::string Expand(Game_EventInterpreter& in, std::string text) {
  return ExpandTextCodes(std::move(text), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
}

int32_t TargetCode(Game_EventInterpreter& in, int32_t flags) {
  return (flags & kIndirectTarget) ? in.GetVariable(in.Arg(1)) : in.Arg(1);
}

bool LoadsTarget(StringOp op) {
  switch (op) {
    case StringOp::kAppend: case StringOp::kWriteFile: case StringOp::kErase: case StringOp::kReplace:
    case StringOp::kTextBefore: case StringOp::kTextAfter: case StringOp::kAppendToo:
    case StringOp::kRegexReplace: case StringOp::kRegexCaptureList:
      return true;
    default: return false;
  }
}

// The operation a flags word names; every value the table lacks acts as a set.
StringOp OperationOf(int32_t flags) {
  const int32_t v = flags & kStringOpMask;
  switch (static_cast<StringOp>(v)) {
    case StringOp::kSet: case StringOp::kAppend: case StringOp::kCopyFirstLine: case StringOp::kCutFirstLine:
    case StringOp::kCutFirstCharacter: case StringOp::kReadFile: case StringOp::kWriteFile:
    case StringOp::kListFolder: case StringOp::kErase: case StringOp::kReplace: case StringOp::kTextBefore:
    case StringOp::kTextAfter: case StringOp::kReadFileBase64: case StringOp::kAppendToo:
    case StringOp::kRemoveTextCodes: case StringOp::kCutLastCharacter: case StringOp::kHiddenCode:
    case StringOp::kCutToSeparator: case StringOp::kRegexReplace: case StringOp::kRegexCaptureList:
      return static_cast<StringOp>(v);
  }
  return StringOp::kSet;
}

// Bytes of the character a UTF-8 lead byte begins (a stray byte counts 1).
size_t Utf8LeadLength(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

// The bytes of the character at `at`: an encoded code (0x01, L, ...) as a whole, L + 1
// bytes; at least 1 and never past the end. A code cut short at the end counts 1.
size_t CharacterLength(const std::string& text, size_t at) {
  const size_t left = text.size() - at;
  size_t n = 1;
  if (text[at] == '\x01') {
    if (left >= 2) n = static_cast<size_t>(static_cast<unsigned char>(text[at + 1])) + 1;
  } else {
    n = Utf8LeadLength(static_cast<unsigned char>(text[at]));
  }
  if (n < 1) n = 1;
  return n > left ? left : n;
}

// The longest character: an encoded code of 255 bytes after its 0x01.
constexpr size_t kLongestCharacter = 256;

// Whether a character begins at `q` whatever came before it: no byte before q that could
// begin a character (an encoded code within reach, a UTF-8 lead byte in the three before)
// runs past q, so the character holding byte q - 1 ends there.
bool BeginsCharacter(const std::string& text, size_t q) {
  const size_t from = q > kLongestCharacter ? q - kLongestCharacter : 0;
  const char* const base = text.data();
  for (const void* hit = std::memchr(base + from, '\x01', q - from); hit;) {
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - base);
    if (at + CharacterLength(text, at) > q) return false;
    hit = at + 1 < q ? std::memchr(base + at + 1, '\x01', q - at - 1) : nullptr;
  }
  for (size_t at = q > 3 ? q - 3 : 0; at < q; ++at)
    if (at + CharacterLength(text, at) > q) return false;
  return true;
}

// The offset of the last character, as a walk from the start finds it; the walk starts
// instead at the latest offset among the last few where a character surely begins.
size_t LastCharacterStart(const std::string& text) {
  constexpr size_t kOffsetsTried = 16;
  size_t from = 0;
  const size_t size = text.size();
  for (size_t q = size > 0 ? size - 1 : 0; q > 0 && size - q <= kOffsetsTried; --q) {
    if (BeginsCharacter(text, q)) {
      from = q;
      break;
    }
  }
  size_t last = from;
  for (size_t at = from; at < size; at += CharacterLength(text, at)) last = at;
  return last;
}

// atoi limited to the int32 range: leading blanks, a sign, digits.
int32_t TextToInt32(const std::string& text) {
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

class StringCommandRun {
 public:
  explicit StringCommandRun(Game_EventInterpreter& in) : c_{in, in.Arg(2), {}, {}} {}

  bool Run();

 private:
  StringCommand c_;
  Source source_ = Source::kLiteral;
  StringOp op_ = StringOp::kSet;
  // A set's operand that nothing changes on its way to the target, read where it lies (a
  // string variable, the downloaded text): copied once, by the store, into the target's slot.
  StringRead storedOperand_;

  Game_EventInterpreter& in() { return c_.in; }
  bool ReadOperand();
  void TakeOperand(StringRead&& read);
  bool OpenTextInput();
  void WriteBackRest(std::string&& rest, bool errorTest);
  void Operate();
  void SplitOperand(size_t keep, size_t restFrom, bool errorTest);
  void CutFirstLine(bool writeBack);
  void CutFirstCharacter();
  void CutLastCharacter();
  void CutToSeparator();
  void Search();
  void HiddenCode();
  void Regex(bool captureList);
  void Store(bool operandExpanded = false);
};

bool StringCommandRun::Run() {
  switch (ContinueStringRead(in(), c_.operand)) {
    case StringReadProgress::kNone: break;
    case StringReadProgress::kWaiting: return false;
    case StringReadProgress::kLanded: Store(true); return true;
  }
  source_ = static_cast<Source>(c_.flags & 0xF);
  op_ = OperationOf(c_.flags);
  if (LoadsTarget(op_)) c_.target = in().GetString(TargetCode(in(), c_.flags));
  if (!ReadOperand()) return false;
  if (LiveVariables.GetSystemVariable(kStringPostponeModeVariable) == 1) {
    c_.target = DecodeTextCodes(std::move(c_.target));
    c_.operand = DecodeTextCodes(std::move(c_.operand));
  }
  switch (op_) {
    case StringOp::kReadFile: case StringOp::kWriteFile: case StringOp::kListFolder:
    case StringOp::kReadFileBase64:
      switch (RunStringFileOperation(c_, op_)) {
        case StringOpEnd::kStore: break;
        case StringOpEnd::kNoStore: return true;
        case StringOpEnd::kWait: return false;
      }
      break;
    default: Operate(); break;
  }
  Store();
  return true;
}

bool StringCommandRun::ReadOperand() {
  const int32_t operandCode = in().Arg(3);
  switch (source_) {
    case Source::kLiteral: {
      const std::string& literal = in().StringArg(0);
      if (literal.empty()) break;
      if (op_ == StringOp::kRegexReplace || op_ == StringOp::kRegexCaptureList)
        c_.operand = ExpandBracketedCodes(literal, in().mapEventId, in().commonEventId, in().mapId, false, GetPictureFileName);
      else
        c_.operand = Expand(in(), literal);
      break;
    }
    case Source::kVariable: TakeOperand(in().GetString(operandCode)); break;
    case Source::kNamedVariable:
      TakeOperand(IsNumericVariableId(operandCode) ? in().GetString(in().GetVariable(operandCode))
                                                   : in().GetString(operandCode));
      break;
    case Source::kKeyboard: return OpenTextInput();
    default: break;  // sources 4 to 15 read nothing
  }
  return true;
}

// A stored text is left where it lies when the command sets it unchanged: no raw-text
// decoding, and no second expansion on the way or one that gives a text without codes back
// as it is. Anything else works on a copy of its own.
void StringCommandRun::TakeOperand(StringRead&& read) {
  const bool unchanged = read.IsStored() && op_ == StringOp::kSet &&
                         LiveVariables.GetSystemVariable(kStringPostponeModeVariable) != 1 &&
                         (GameDataVersion >= kExpandTwiceBelowVersion || !StoredTextMayHoldCodes(read.Text()));
  if (unchanged) storedOperand_ = std::move(read);
  else c_.operand = std::move(read).Take();
}

// The kit's default font as the field draws in it: the message font's size at the screen's
// scale, the keyboard input's face (the language's face while none is set), the text
// thickness, anti-aliased unless the game's font style asks for plain text.
void SetUpTextInputFont() {
  const Game_ScreenSound& record = LiveScreenSound;
  DxSetDefaultFontSize(record.messageFontSize * std::max(1, ScreenScale));
  const std::string& face = TextFonts.DefaultFontName;
  DxSetDefaultFontFace(face.empty() ? TextFonts.LanguageFontName : face);
  DxSetDefaultFontThickness(GetFontThickness());
  const int8_t* style = GameBasicSettings.byteFields[kFontStyleByte];
  DxSetDefaultFontType(style && *style == 0 ? kKitFontAntialiased : kKitFontPlain);
}

bool StringCommandRun::OpenTextInput() {
  if (TextInputActive) return false;  // another field is open: run again next frame
  TextInputActive = 1;
  SetTextInputResult(1);
  SetUpTextInputFont();
  double length = in().GetVariable(in().Arg(3));
  if (GameDataVersion < kInputLengthInBytesFromVersion || DataTextIsUtf8 == 0) length *= 1.5;
  int maxLength = length > kMaxInputLength ? kMaxInputLength : length < kMinInputLength ? kMinInputLength
                                                                                        : static_cast<int>(length);
  in().textInputOption = maxLength;
  const bool mayCancel = (c_.flags & kInputMayCancel) != 0;
  std::string initial;
  if (c_.flags & kInputStartsWithTarget)
    initial = ReplaceAll(in().GetString(TargetCode(in(), c_.flags)), kLiteralBackslash, "\\");
  const int handle = OpenTextInputField(maxLength, mayCancel, initial);
  if (handle == 0) {  // no field: as if cancelled at once, the target keeps its text
    TextInputActive = 0;
    SetTextInputResult(-1);
    c_.operand.clear();
    return true;
  }
  in().textInputHandle = handle;
  in().textInputMode = mayCancel ? 0 : 1;
  in().textInputOwner = in().Id();
  in().textInputVariable = TargetCode(in(), c_.flags);
  in().textInputPrevious = c_.target;
  c_.target.clear();
  c_.operand.clear();
  return true;
}

// The rest of a cut goes back to the operand's variable: source 1 under argument 3;
// source 2 under the variable argument 3 names (errorTest: when argument 3 read as a string
// variable gives "<<ERROR>>"; else when it addresses a numeric slot), else under argument 3.
void StringCommandRun::WriteBackRest(std::string&& rest, bool errorTest) {
  const int32_t code = in().Arg(3);
  if (source_ == Source::kVariable) {
    in().SetString(code, std::move(rest));
  } else if (source_ == Source::kNamedVariable) {
    const bool named = errorTest ? in().GetString(code) == "<<ERROR>>" : IsNumericVariableId(code);
    in().SetString(named ? in().GetVariable(code) : code, std::move(rest));
  }
}

void StringCommandRun::Operate() {
  switch (op_) {
    case StringOp::kCopyFirstLine: CutFirstLine(false); break;
    case StringOp::kCutFirstLine: CutFirstLine(true); break;
    case StringOp::kCutFirstCharacter: CutFirstCharacter(); break;
    case StringOp::kErase: case StringOp::kReplace: case StringOp::kTextBefore: case StringOp::kTextAfter:
      Search();
      break;
    case StringOp::kRemoveTextCodes:
      c_.target.clear();
      c_.operand = StripEscapes(std::move(c_.operand));
      if (GameDataVersion >= kEncodeStrippedFromVersion) c_.operand = EncodeBackslashes(std::move(c_.operand));
      break;
    case StringOp::kCutLastCharacter: CutLastCharacter(); break;
    case StringOp::kHiddenCode: HiddenCode(); break;
    case StringOp::kCutToSeparator: CutToSeparator(); break;
    case StringOp::kRegexReplace: Regex(false); break;
    case StringOp::kRegexCaptureList: Regex(true); break;
    default: break;  // set and append: nothing
  }
}

// The operand keeps its first `keep` bytes; the bytes from `restFrom` on go back to the
// operand's variable (the empty text when restFrom is at the end). The rest is moved, not
// copied.
void StringCommandRun::SplitOperand(size_t keep, size_t restFrom, bool errorTest) {
  std::string& s = c_.operand;
  if (restFrom >= s.size()) {
    WriteBackRest(std::string(), errorTest);
  } else {
    std::string kept = s.substr(0, keep);
    s.erase(0, restFrom);
    WriteBackRest(std::move(s), errorTest);
    s = std::move(kept);
    return;
  }
  s.resize(keep);
}

void StringCommandRun::CutFirstLine(bool writeBack) {
  std::string& s = c_.operand;
  const size_t p = FindSkippingEscapes(s, 0, "\n");
  if (writeBack) SplitOperand(p == std::string::npos ? s.size() : p, p == std::string::npos ? s.size() : p + 1, false);
  else if (p != std::string::npos) s.resize(p);
}

void StringCommandRun::CutFirstCharacter() {
  std::string& s = c_.operand;
  const size_t n = s.empty() ? 0 : CharacterLength(s, 0);
  SplitOperand(n, n, true);
}

void StringCommandRun::CutLastCharacter() {
  std::string& s = c_.operand;
  const size_t last = LastCharacterStart(s);
  std::string lastCharacter = s.substr(last);
  s.resize(last);
  WriteBackRest(std::move(s), true);
  s = std::move(lastCharacter);
}

void StringCommandRun::CutToSeparator() {
  std::string& s = c_.operand;
  const std::string separator = Expand(in(), in().StringArg(1));
  const size_t p = FindSkippingEscapes(s, 0, separator);
  SplitOperand(p == std::string::npos ? s.size() : p, p == std::string::npos ? s.size() : p + separator.size(), false);
}

void StringCommandRun::Search() {
  std::string& t = c_.target;
  const std::string s = std::move(c_.operand);
  c_.operand.clear();
  if (LiveVariables.GetSystemVariable(kStringPostponeModeVariable) != 1) t = EncodeBackslashes(std::move(t));
  switch (op_) {
    case StringOp::kErase: t = EraseSkippingEscapes(std::move(t), s); break;
    case StringOp::kReplace: {
      const std::string r = Expand(in(), in().StringArg(1));
      t = ReplaceSkippingEscapes(std::move(t), s, r);
      break;
    }
    case StringOp::kTextBefore: {
      const size_t p = FindSkippingEscapes(t, 0, s);
      t = p == std::string::npos ? kNotFound : t.substr(0, p);
      break;
    }
    default: {
      const size_t p = FindSkippingEscapes(t, 0, s);
      t = p == std::string::npos ? kNotFound : t.substr(p + s.size());
      break;
    }
  }
}

void StringCommandRun::HiddenCode() {
  std::string& s = c_.operand;
  if (s.size() >= 2 && s.compare(0, 2, "<<") == 0) {
    in().EvaluateSpecialStringCode(s);
  } else {
    ReportError(true, GetMessageText(L"【文字列操作】隠しコードは「<<」から始まる必要があります。"), s,
                FormatProcessingLocation(false));
    s = "<<Error>> Missing \"<<\"\n" + s;
  }
  if (GameDataVersion >= kExpandTwiceBelowVersion) s = Expand(in(), std::move(s));
}

void StringCommandRun::Regex(bool captureList) {
  const std::string& format = in().StringArg(1);
  const std::wstring pattern = Utf8ToWstringSafe(DecodeTextCodes(c_.operand));
  const std::wstring text = Utf8ToWstringSafe(DecodeTextCodes(c_.target));
  c_.operand.clear();
  std::wstring result;
  RegexResult outcome;
  if (captureList) {
    const RegexMatches matches = SearchAllMatches(pattern, text);
    outcome = matches.result;
    for (size_t k = 0; k < matches.Count() && matches.groupCount > 0; ++k) {
      for (size_t g = 1; g <= matches.groupCount; ++g) {
        const size_t b = matches.Begin(k, g);
        if (b != std::wstring::npos) result.append(text, b, matches.End(k, g) - b);
        result.push_back(L'\n');
      }
    }
    if (!result.empty()) result.pop_back();
  } else {
    outcome = ReplaceAllMatches(pattern, text, Utf8ToWstringSafe(format), result);
  }
  if (outcome.outcome == RegexOutcome::kBadPattern || outcome.outcome == RegexOutcome::kLimit) {
    const char* message = outcome.outcome == RegexOutcome::kBadPattern
                              ? GetMessageText(L"【文字列操作】[エラー] 不正な正規表現です。")
                              : GetMessageText(L"【文字列操作】[エラー] 正規表現の照合が上限に達しました。");
    ReportError(true, message, WstringToUtf8Safe(pattern) + "\n => " + outcome.error,
                FormatProcessingLocation(false));
    c_.target = "<ERROR> " + outcome.error;
    return;
  }
  c_.target = Expand(in(), WstringToUtf8Safe(result));
}

// operandExpanded: S has had its one expansion already (a large file's text, expanded over
// frames), which below version 340 the store gives it.
void StringCommandRun::Store(bool operandExpanded) {
  if (storedOperand_.IsStored()) {
    // The target is empty: the result is the operand.
    const int32_t code = TargetCode(in(), c_.flags);
    if (IsNumericVariableId(code)) in().SetVariable(code, TextToInt32(storedOperand_.Text()));
    else SetStringToStored(in(), code, std::move(storedOperand_));
    return;
  }
  if (GameDataVersion < kExpandTwiceBelowVersion && !operandExpanded) c_.operand = Expand(in(), std::move(c_.operand));
  std::string result = std::move(c_.target);
  if (result.empty()) result = std::move(c_.operand);
  else result += c_.operand;
  const int32_t code = TargetCode(in(), c_.flags);
  if (IsNumericVariableId(code)) in().SetVariable(code, TextToInt32(result));
  else in().SetString(code, std::move(result));
}

bool CommandString(Game_EventInterpreter& in) { return StringCommandRun(in).Run(); }

}  // namespace

void RegisterStringCommands() { RegisterCommandHandler(122, CommandString); }

// The string command: its sources, its operations on texts and the store.
#include <gtest/gtest.h>

#include <climits>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "gamedata/basic_settings.h"
#include "gamedata/data_file.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "interpreter/regex_match.h"
#include "script_fixture.h"
#include "picture/picture_list.h"
#include "sound_input/text_input_seams.h"
#include "platform/dx.h"
#include "platform/dx_text_input.h"
#include "sound_input/input.h"
#include "text/font_settings.h"
#include "text/text_expand.h"

namespace {

using testsupport::Var;

// kTarget and kOperand are string variable numbers; the tests fill them with PutText and read them
// back with Text.
constexpr int32_t kTarget = 3000001;
constexpr int32_t kOperand = 3000002;
// Source flag 1 takes the text from the string variable in the operand slot. As the tests below
// show, flag 0 uses the first string argument as a literal, flag 2 reads the variable number from
// a numeric variable, and flag 3 opens a keyboard field.
constexpr int32_t kFromVariable = 1;

class StringCommandTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Must run before any RunString so that command 122 has a handler.
    RegisterStringCommands();
    // Every test in this fixture runs at data version 360.
    GameDataVersion = 360;
  }
  // One string command with the flags and string arguments.
  void RunString(int32_t target, int32_t flags, std::vector<std::string> strings = {}, int32_t operand = kOperand) {
    testsupport::Commands c;
    // Command 122 holds the target, the flags and the operand. The first string argument is the
    // literal source. The second is the replacement text or the separator.
    c.Add({122, target, flags, operand}, 0, std::move(strings));
    RunGeneral(c.List());
  }
};

// One row per operation: both variables before the command, the second string argument, and both
// variables after it.
struct OperationCase {
  const char* name;
  int32_t op;
  const char* target;   // the target's text before
  const char* operand;  // the operand variable's text
  const char* second;   // the second string argument
  const char* result;   // the target after
  const char* rest;     // the operand variable after
};

// Operation codes sit above the source flag and are OR'd with it. Cut operations write what is
// left back to the operand variable, so "cut first line" on "a\nb\nc" stores "a" and leaves
// "b\nc"; other operations leave the operand as it was. A search that finds nothing stores
// "<<NotFound>>". An empty search text leaves erase and replace as no-ops. Codes with no entry,
// such as 0xC00 and 0x40600, fall back to set.
const OperationCase kOperations[] = {
    {"set", 0x000, "x", "abc", "", "abc", "abc"},
    {"append", 0x100, "x", "abc", "", "xabc", "abc"},
    {"append, second form", 0xF00, "x", "abc", "", "xabc", "abc"},
    {"unlisted value sets", 0xC00, "x", "abc", "", "abc", "abc"},
    {"value above the table sets", 0x40600, "x", "abc", "", "abc", "abc"},
    {"copy first line", 0x200, "x", "a\nb", "", "a", "a\nb"},
    {"cut first line", 0x300, "x", "a\nb\nc", "", "a", "b\nc"},
    {"cut first line without a line feed", 0x300, "x", "abc", "", "abc", ""},
    {"cut first character: kana", 0x400, "x", "あい", "", "あ", "い"},
    {"cut first character of an empty text", 0x400, "x", "", "", "", ""},
    {"cut first character: a code cut short", 0x400, "x", "\x01", "", "\x01", ""},
    {"cut first character: a length byte past the end", 0x400, "x", "\x01\x09" "ab", "", "\x01\x09" "ab", ""},
    {"cut last character: kana", 0x40100, "x", "あい", "", "い", "あ"},
    {"cut last character: a code cut short", 0x40100, "x", "a\x01", "", "\x01", "a"},
    {"cut last character of an empty text", 0x40100, "x", "", "", "", ""},
    {"erase", 0x800, "abcb", "b", "", "ac", "b"},
    {"erase what the erasing makes", 0x800, "aabb", "ab", "", "", "ab"},
    {"erase an empty text", 0x800, "abcb", "", "", "abcb", ""},
    {"replace", 0x900, "abcb", "b", "xy", "axycxy", "b"},
    {"replace by a text holding the search", 0x900, "ab", "b", "bb", "abb", "b"},
    {"replace an empty text", 0x900, "abcb", "", "xy", "abcb", ""},
    {"text before", 0xA00, "abcd", "c", "", "ab", "c"},
    {"text after", 0xB00, "abcd", "c", "", "d", "c"},
    {"text before, missing", 0xA00, "abcd", "z", "", "<<NotFound>>", "z"},
    {"text after, missing", 0xB00, "abcd", "z", "", "<<NotFound>>", "z"},
    {"text after an empty text", 0xB00, "abcd", "", "", "<<NotFound>>", ""},
    {"cut to a separator", 0x40300, "x", "HP=12 MP=5", " ", "HP=12", "MP=5"},
    {"cut to a missing separator", 0x40300, "x", "HP=12", " ", "HP=12", ""},
    {"regex replace", 0x40400, "a12b3", "(\\d+)", "[$1]", "a[12]b[3]", "(\\d+)"},
    {"regex replace of empty matches", 0x40400, "abc", "x*", "-", "-a-b-c-", "x*"},
    {"regex replace, whole match", 0x40400, "abc", "b", "<$&>", "a<b>c", "b"},
    {"regex replace, before", 0x40400, "abc", "b", "<$`>", "a<a>c", "b"},
    {"regex replace, after", 0x40400, "abc", "b", "<$'>", "a<c>c", "b"},
    {"regex replace, dollar", 0x40400, "abc", "b", "$$", "a$c", "b"},
    {"regex replace, group 0 stays", 0x40400, "abc", "b", "$0", "a$0c", "b"},
    {"regex replace, two digits past the groups", 0x40400, "abc", "(b)", "$10", "ab0c", "(b)"},
    {"regex replace, a missing group stays", 0x40400, "abc", "b", "$1", "a$1c", "b"},
    {"regex replace, an unset group is empty", 0x40400, "ab", "(a)|(b)", "<$2>", "<><b>", "(a)|(b)"},
    {"regex replace, dollar at the end", 0x40400, "abc", "b", "$", "a$c", "b"},
    {"capture list", 0x40500, "a1 b2", "(\\w)(\\d)", "", "a\n1\nb\n2", "(\\w)(\\d)"},
    {"capture list of alternatives", 0x40500, "ab", "(a)|(b)", "", "a\n\n\nb", "(a)|(b)"},
    {"capture list without groups", 0x40500, "ab", "a", "", "", "a"},
    {"capture list of empty matches ends", 0x40500, "abc", "(x*)", "", "\n\n\n", "(x*)"},
};

TEST_F(StringCommandTest, OperationsOnAStringVariable) {
  for (const OperationCase& c : kOperations) {
    SCOPED_TRACE(c.name);
    // Both variables are reset for every row, so no case sees what the one before it left.
    PutText(kTarget, c.target);
    PutText(kOperand, c.operand);
    // The first string argument stays empty because the source is the operand variable; only the
    // second argument carries data.
    RunString(kTarget, kFromVariable | c.op, {"", c.second});
    EXPECT_EQ(Text(kTarget), c.result);
    EXPECT_EQ(Text(kOperand), c.rest);
  }
}

TEST_F(StringCommandTest, ColourCodeIsCutAsOneCharacter) {
  // With the text codes expanded, the colour code starts with byte 0x01 and its length byte
  // follows.
  const std::string coloured = ExpandTextCodes("\\c[2]xy", -1, 7, 0, false, GetPictureFileName);
  ASSERT_EQ(coloured[0], '\x01');
  // The length byte plus one is the code's span from its 0x01. For example, "\x01\x03" "ab" has
  // length byte 3 and spans 4 bytes, so it is cut as one character.
  const size_t code = static_cast<size_t>(static_cast<unsigned char>(coloured[1])) + 1;
  PutText(kOperand, coloured);
  RunString(kTarget, kFromVariable | 0x400);
  EXPECT_EQ(Text(kTarget), coloured.substr(0, code));
  EXPECT_EQ(Text(kOperand), "xy");
}

// Cutting the last character of a long text: the character a walk from the start ends
// on, whatever codes, kana or stray bytes come before it.
TEST_F(StringCommandTest, CutLastCharacterOfALongText) {
  // A 40-byte lead puts every tail far from the start of the text. The expected last character is
  // the one a walk from byte 0 ends on.
  const std::string lead(40, 'a');
  // 0x1E is 30, and 30 + 1 = 31, so the code covers exactly its 0x01, its length byte and the 29
  // 'c's.
  const std::string longCode = "\x01\x1E" + std::string(29, 'c');  // 31 bytes
  struct Case {
    const char* name;
    std::string tail;  // after the lead
    std::string last;
  };
  // Codes and lead bytes swallow the bytes they span. In "\x01\x04\xE3xyz" the code takes 5 bytes
  // (0x01, 0x04, 0xE3, x, y), so z is last. In "\x01\x06\x01\x09abcd" the outer code's 7 bytes end
  // at c, and the inner code inside it is never read. Each stray 0x80 counts as one character, and
  // a code whose span runs past the end takes the rest of the text.
  const Case cases[] = {
      {"letters", "xyz", "z"},
      {"kana", "あい", "い"},
      {"a four-byte character", "x\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a lead byte swallowing the letters after it", "x\xE3" "bc", "\xE3" "bc"},
      {"stray continuation bytes", "\x80\x80", "\x80"},
      {"a code at the end", "x\x01\x03" "ab", "\x01\x03" "ab"},
      {"a code longer than the near offsets", "x" + longCode, longCode},
      {"a code reaching past the end", "x\x01\x20" "ab", "\x01\x20" "ab"},
      {"a code holding a lead byte", "\x01\x04\xE3xyz", "z"},
      {"a code holding a code", "\x01\x06\x01\x09" "abcd", "d"},
      {"letters after a long code", longCode + "z", "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = lead + c.tail;
    PutText(kOperand, text);
    RunString(kTarget, kFromVariable | 0x40100);
    EXPECT_EQ(Text(kTarget), c.last);
    // Whatever precedes the cut character stays in the operand variable.
    EXPECT_EQ(Text(kOperand), text.substr(0, text.size() - c.last.size()));
  }
}

struct NumberCase {
  const char* text;
  int32_t value;
};

// A numeric target gets the leading integer of the text. Leading spaces are skipped, a sign is
// kept, no digits gives 0, and values outside int32 are clamped to INT32_MAX or INT32_MIN.
TEST_F(StringCommandTest, NumericTargetTakesTheLeadingNumber) {
  const NumberCase cases[] = {{"abc", 0},           {"12abc", 12},          {"  -7x", -7},
                              {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    PutText(kOperand, c.text);
    // Var(1) is a numeric variable, so the text from kOperand is converted instead of copied.
    RunString(Var(1), kFromVariable);
    EXPECT_EQ(Get(Var(1)), c.value);
  }
}

TEST_F(StringCommandTest, SourcesAndIndirectTarget) {
  // A literal, a variable naming the string variable, and a target named by a variable.
  RunString(kTarget, 0, {"lit"});
  EXPECT_EQ(Text(kTarget), "lit");
  PutText(kOperand, "named");
  Put(Var(2), kOperand);
  // Var(2) holds kOperand's number, so flag 2 reads "named" through it.
  RunString(kTarget, 2, {}, Var(2));
  EXPECT_EQ(Text(kTarget), "named");
  Put(Var(3), 3000005);
  // Flag 0x10 makes the target indirect: Var(3) holds 3000005, so the literal lands in string
  // variable 3000005 and not in Var(3).
  RunString(Var(3), 0x10, {"indirect"});
  EXPECT_EQ(Text(3000005), "indirect");
  // Cutting through a named variable writes the rest back to the named one.
  PutText(kOperand, "a\nb");
  RunString(kTarget, 2 | 0x300, {}, Var(2));
  EXPECT_EQ(Text(kTarget), "a");
  EXPECT_EQ(Text(kOperand), "b");
}

// A bad pattern stores "<ERROR> " followed by a message in the target. The error text gets the
// pattern on its own line followed by " => ".
TEST_F(StringCommandTest, ErrorsAreReportedAndStored) {
  LastErrorText.clear();
  PutText(kOperand, "(");
  RunString(kTarget, kFromVariable | 0x40400, {"", "x"});
  EXPECT_EQ(Text(kTarget).rfind("<ERROR> ", 0), 0u) << Text(kTarget);
  EXPECT_GT(Text(kTarget).size(), 8u);
  EXPECT_NE(LastErrorText.find("\n(\n => "), std::string::npos) << LastErrorText;

  PutText(kOperand, "NO_CODE");
  // Operation 0x40200 on a text without "<<" stores the error line and then the input on a second
  // line.
  RunString(kTarget, kFromVariable | 0x40200);
  EXPECT_EQ(Text(kTarget), "<<Error>> Missing \"<<\"\nNO_CODE");
}

// A million-character subject gives one replacement and one capture per character, with nothing
// cut short.
TEST_F(StringCommandTest, RegexOverALongTextIsBounded) {
  std::wstring text(1000000, L'a');
  std::wstring out;
  EXPECT_EQ(ReplaceAllMatches(L"a", text, L"b", out).outcome, RegexOutcome::kMatch);
  EXPECT_EQ(out, std::wstring(1000000, L'b'));
  const RegexMatches all = SearchAllMatches(L"(a)", text);
  EXPECT_EQ(all.Count(), 1000000u);
  // Catastrophic backtracking ends in the limit instead of the stack.
  const RegexMatches stuck = SearchAllMatches(L"(a+)+b", std::wstring(30000, L'a'));
  EXPECT_NE(stuck.result.outcome, RegexOutcome::kMatch);
  // Replace goes through the same limit and also reports no match outcome.
  EXPECT_EQ(ReplaceAllMatches(L"(a+)+b", std::wstring(30000, L'a'), L"-", out).outcome == RegexOutcome::kMatch,
            false);
}

TEST_F(StringCommandTest, SecondTextInputWaits) {
  PutText(kTarget, "keep");
  TextInputActive = 1;
  testsupport::Commands c;
  c.Add({122, kTarget, 3, 10});
  Game_EventInterpreter in;
  in.ownCommands = c.List();
  in.Start(in.ownCommands, -1, 7, -1, -1);
  in.Run();
  EXPECT_TRUE(in.Running());
  EXPECT_EQ(in.line, 0);
  EXPECT_EQ(in.textInputHandle, 0);
  EXPECT_EQ(Text(kTarget), "keep");
  // Cleared so later tests start with no field open.
  TextInputActive = 0;
}

// The kit's field goes with the reset and with the interpreter, in the map scene as in the
// title: left open it would keep the keyboard's typing for a field no one draws or reads.
TEST_F(StringCommandTest, ResetAndDestructionCloseTheField) {
  // The scene number is saved here and restored at the end, so the map scene setting does not leak
  // into later tests.
  const int keptScene = SceneNumber;
  SceneNumber = 1;
  PutText(kTarget, "before");
  testsupport::Commands c;
  // Two field commands in a row. The first opens the field, and the second would wait behind it as
  // in SecondTextInputWaits.
  c.Add({122, kTarget, 3 | 0x100, 10}).Add({122, kTarget, 3, 10});
  {
    Game_EventInterpreter in;
    in.ownCommands = c.List();
    in.Start(in.ownCommands, -1, 7, -1, -1);
    CommandsThisFrame = 0;
    in.Run();
    const int field = in.textInputHandle;
    EXPECT_NE(field, 0);
    EXPECT_EQ(DxTextInputActive(), field);
    EXPECT_EQ(TextInputActive, 1);
    // While the field is open, the target reads empty.
    EXPECT_EQ(Text(kTarget), "");
    in.Reset(false);
    EXPECT_EQ(in.textInputHandle, 0);
    EXPECT_EQ(TextInputActive, 0);
    EXPECT_EQ(DxGetTextInputState(field), -1);  // the kit's field is deleted
    EXPECT_EQ(DxTextInputActive(), 0);
    EXPECT_EQ(Text(kTarget), "");  // Reset stores nothing back
  }
  PutText(kTarget, "before");
  int field = 0;
  {
    Game_EventInterpreter in;
    in.ownCommands = c.List();
    in.Start(in.ownCommands, -1, 7, -1, -1);
    in.Run();
    field = in.textInputHandle;
    EXPECT_EQ(TextInputActive, 1);
  }
  // Leaving the scope destroys the interpreter, which closes the field and clears the global flag.
  EXPECT_EQ(TextInputActive, 0);
  EXPECT_EQ(DxGetTextInputState(field), -1);
  EXPECT_EQ(DxTextInputActive(), 0);
  EXPECT_EQ(Text(kTarget), "before");  // the destructor stores the previous text
  SceneNumber = keptScene;
}

}  // namespace

namespace {

// The keyboard source: a field opened by one command, typed into through the kit's test
// hook and finished by the run loop.
class TextInputTest : public StringCommandTest {
 protected:
  // The limit goes through Var(4), which the command names as its operand. One frame runs the
  // command. The ASSERT stops the case if no field was opened.
  void Open(int32_t flags, int32_t maxLength) {
    Put(Var(4), maxLength);
    testsupport::Commands c;
    c.Add({122, kTarget, 3 | flags, Var(4)});
    in_.ownCommands = c.List();
    in_.Start(in_.ownCommands, -1, 7, -1, -1);
    Frame();
    ASSERT_NE(in_.textInputHandle, 0);
  }
  void Frame() {
    // Cleared before each Run, so each call works like one fresh frame of the run loop.
    CommandsThisFrame = 0;
    in_.Run();
  }
  // Shared by all cases of a test; each Open restarts it with a new command list.
  Game_EventInterpreter in_;
};

struct TypingCase {
  const char* name;
  int32_t flags;   // 0x100 append, 0x1000 may cancel
  int32_t maxLength;
  const char* typed;
  const char* stored;
};

TEST_F(TextInputTest, TypedTextIsStored) {
  // "\r" confirms, "\b" deletes one character, and "\x1b" cancels only with 0x1000; otherwise it
  // is ignored. The limit counts bytes: "ab" plus "あ" is 2 + 3 = 5, so "い" no longer fits. A limit
  // of 1 is raised to 4, giving "abcd".
  const TypingCase cases[] = {
      {"set", 0, 20, "name\r", "name"},
      {"append keeps the previous text", 0x100, 20, "名前\r", "old名前"},
      {"backslashes encoded", 0, 20, "a\\b\r", "a\x01\x02\x01" "b"},
      {"esc cancels when allowed", 0x1000 | 0x100, 20, "xy\x1b", "old"},
      {"esc ignored when not allowed", 0, 20, "xy\x1bz\r", "xyz"},
      {"backspace", 0, 20, "ab\bc\r", "ac"},
      {"the limit never cuts a kana", 0, 5, "abあい\r", "abあ"},
      {"the limit is at least 4", 0, 1, "abcdef\r", "abcd"},
  };
  // Kana are measured as UTF-8 bytes for the limit.
  DataTextIsUtf8 = 1;
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    PutText(kTarget, "old");
    Open(c.flags, c.maxLength);
    EXPECT_EQ(TextInputActive, 1);
    dxtest::PushTextInput(c.typed);
    Frame();
    // One frame after the confirming or cancelling key, the field is closed and the global flag
    // cleared.
    EXPECT_EQ(in_.textInputHandle, 0);
    EXPECT_EQ(TextInputActive, 0);
    EXPECT_EQ(Text(kTarget), c.stored);
  }
}

TEST_F(TextInputTest, ForcedEnterConfirmsAndEscRestores) {
  DataTextIsUtf8 = 1;
  PutText(kTarget, "old");
  Open(0, 20);
  dxtest::PushTextInput("typed");
  InputState.ForcedEnter = 1;
  Frame();
  // Cleared right after the frame so later frames and cases don't see the key.
  InputState.ForcedEnter = 0;
  EXPECT_EQ(Text(kTarget), "typed");
  EXPECT_EQ(TextInputResult(), 0);

  PutText(kTarget, "old");
  Open(0x1000 | 0x100, 20);
  dxtest::PushTextInput("zz");
  InputState.EscPressed = 1;
  Frame();
  InputState.EscPressed = 0;
  EXPECT_EQ(Text(kTarget), "old");
  // A cancel with append allowed restores "old" and reports -1.
  EXPECT_EQ(TextInputResult(), -1);
}

// Events read the field's result as system variable 39: 0 before any field, 1 while one is
// open, 0 once it is confirmed and -1 once it is cancelled.
TEST_F(TextInputTest, SystemVariable39FollowsTheField) {
  constexpr int32_t kResult = 9000039;
  struct Step {
    const char* name;
    const char* typed;  // nullptr: the field stays open
    int32_t read;
  };
  const Step steps[] = {
      {"open", nullptr, 1},
      {"confirmed", "name\r", 0},
      {"open again", nullptr, 1},
      {"cancelled", "xy\x1b", -1},
  };
  DataTextIsUtf8 = 1;
  EXPECT_EQ(in_.GetVariable(kResult), 0) << "before any field";
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.typed) {
      dxtest::PushTextInput(step.typed);
      Frame();
      EXPECT_EQ(in_.textInputHandle, 0);
    } else {
      Open(0x1000, 20);
    }
    EXPECT_EQ(in_.GetVariable(kResult), step.read);
    // The variable is read-only: the write of 5 changes nothing read back.
    in_.SetVariable(kResult, 5);
    EXPECT_EQ(in_.GetVariable(kResult), step.read) << "a write does nothing";
  }
}

// Opening the field sets the kit's default font up: the message font's size at the
// screen's scale, the keyboard input's face or else the language's, the text thickness,
// anti-aliased only under font style 0.
TEST_F(TextInputTest, FieldFontFollowsTheMessageFont) {
  struct Case {
    const char* name;
    int messageSize;
    int scale;
    const char* inputFace;
    int8_t style;  // -1: the game gives no font style
    int size;
    const char* face;
    int type;
  };
  const Case cases[] = {
      {"the input face, anti-aliased", 20, 1, "Input Face", 0, 20, "Input Face", 2},
      {"the language face at double scale", 18, 2, "", 1, 36, "Language Face", 0},
      {"no font style", 16, 1, "", -1, 16, "Language Face", 0},
  };
  // Scale, style pointer and language face are saved here and restored after the loop.
  const int savedScale = ScreenScale;
  int8_t* const savedStyle = GameBasicSettings.byteFields[14];
  const std::string savedLanguageFace = TextFonts.LanguageFontName;
  int8_t styleByte = 0;
  TextFonts.LanguageFontName = "Language Face";
  LiveSystemSlots.value[125] = 7;  // the text thickness
  DataTextIsUtf8 = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveScreenSound.messageFontSize = c.messageSize;
    TextFonts.DefaultFontName = c.inputFace;
    ScreenScale = c.scale;
    styleByte = c.style;
    // A null pointer stands for a game with no font style. Otherwise the pointer aims at
    // styleByte, which each case rewrites.
    GameBasicSettings.byteFields[14] = c.style < 0 ? nullptr : &styleByte;
    // Type 35 is a value no case expects, so the type checked below can only come from Open.
    DxSetDefaultFontType(35);
    Open(0, 20);
    // Size is the message size times the scale, for example 18 × 2 = 36.
    EXPECT_EQ(DxGetDefaultFontSize(), c.size);
    EXPECT_EQ(DxGetDefaultFontFace(), c.face);
    EXPECT_EQ(DxGetDefaultFontThickness(), 7);
    // Type 2 appears only under font style 0; style 1 and no style both give 0.
    EXPECT_EQ(DxGetDefaultFontType(), c.type);
    // Confirming closes the field, so the next case's Open starts clean.
    dxtest::PushTextInput("\r");
    Frame();
  }
  GameBasicSettings.byteFields[14] = savedStyle;
  ScreenScale = savedScale;
  TextFonts.LanguageFontName = savedLanguageFace;
}

TEST_F(TextInputTest, FieldStartsWithTheTarget) {
  DataTextIsUtf8 = 1;
  PutText(kTarget, "a\x01\x02\x01" "b");
  // With 0x2000 the field starts from the target, with its encoded backslash shown as "a\\b".
  // Confirming stores it encoded again.
  Open(0x2000, 20);
  EXPECT_EQ(DxGetTextInputText(in_.textInputHandle), "a\\b");
  dxtest::PushTextInput("\r");
  Frame();
  EXPECT_EQ(Text(kTarget), "a\x01\x02\x01" "b");
}

}  // namespace

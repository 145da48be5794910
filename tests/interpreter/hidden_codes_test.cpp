/*
 * Tests the frame in EvaluateSpecialStringCode that finds and runs hidden codes, and the readers
 * that take numbers, keys, names and the tail out of a code's text. Handlers are registered per
 * code for the whole program, so the frame test swaps in its own and re-registers the text codes
 * at its end.
 */
#include "interpreter/hidden_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "interpreter/event_interpreter.h"
#include "interpreter/hidden_code_params.h"

namespace {

// Handlers with fixed answers, so each result shows which code claimed the text.
std::string Echo(Game_EventInterpreter&, const std::string&) { return "cut-string"; }
std::string EchoWidth(Game_EventInterpreter&, const std::string&) { return "cut-width"; }

TEST(HiddenCodes, TheFrameTestsTheCodesInTheirOrder) {
  Game_EventInterpreter in;
  RegisterHiddenCodeFamilies();
  RegisterHiddenCode(HiddenCode::kCutString, Echo);
  RegisterHiddenCode(HiddenCode::kCutStringWidthCount, nullptr);
  // An unregistered code still claims its literal: the text stays, code 3 never takes it.
  std::string text = "<<CUT_STRING_WIDTH_COUNT=3>>abc";
  EXPECT_EQ(in.EvaluateSpecialStringCode(text), "<<CUT_STRING_WIDTH_COUNT=3>>abc");
  RegisterHiddenCode(HiddenCode::kCutStringWidthCount, EchoWidth);
  struct Case {
    std::string text;
    std::string result;
  };
  const Case cases[] = {
      {"<<CUT_STRING_WIDTH_COUNT=3>>abc", "cut-width"},  // never code 3
      {"<<CUT_STRING_1_2>>abc", "cut-string"},
      {"<<GET_STRING_WIDTH_COUNT", "<<Error>> Missing \">>\""},
      {"<<", "<<Error>> Missing \">>\""},
      {"<<>>", "<<>>"},  // ">>" at byte 2: tested, matches nothing
      {"<<UNKNOWN>>x", "<<UNKNOWN>>x"},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(in.EvaluateSpecialStringCode(t), c.result) << c.text;
    // The evaluator writes its answer back into the string it was given as well as returning it.
    EXPECT_EQ(t, c.result) << "rewritten in place: " << c.text;
  }
  // Re-registers the text codes so the handlers set here do not reach later tests.
  RegisterTextHiddenCodes();
}

TEST(HiddenCodes, ParameterReaders) {
  // Reads from the offset, past spaces, up to the first non-digit. No digits or an offset past the
  // end gives 0, and values beyond 32 bits clamp.
  EXPECT_EQ(HiddenNumberAt("/Y=12/ID=3", 3), 12);
  EXPECT_EQ(HiddenNumberAt("  -7x", 0), -7);
  EXPECT_EQ(HiddenNumberAt("abc", 0), 0);
  EXPECT_EQ(HiddenNumberAt("12", 5), 0);
  EXPECT_EQ(HiddenNumberAt("99999999999", 0), 2147483647);
  EXPECT_EQ(HiddenNumberAt("-99999999999", 0), -2147483647 - 1);
  EXPECT_EQ(HiddenKeyNumber("<<X=1/Y=12/ID=4>>", "/Y=", -5), 12);
  EXPECT_EQ(HiddenKeyNumber("<<X=1>>", "/Y=", -5), -5);
  EXPECT_EQ(HiddenKeyNumber("/Y=1/Y=2", "/Y=", 0, 1), 2);
  EXPECT_TRUE(HiddenHasKey("<<A/HALF>>", "/HALF"));
  EXPECT_EQ(HiddenTail("<<A>>b>>c"), "b>>c");
  EXPECT_EQ(HiddenTail("<<A"), "");
  EXPECT_EQ(HiddenKeyName("<<X/ARRAY=map/Y=1>>", "/ARRAY="), "map");
  EXPECT_EQ(HiddenKeyName("<<X/ARRAY=map>>tail", "/ARRAY="), "map");
  EXPECT_EQ(HiddenKeyName("<<X>>", "/ARRAY="), "");
}

}  // namespace

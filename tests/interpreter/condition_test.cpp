// The conditions on numbers and on texts, through the case markers that follow them.
#include <gtest/gtest.h>

#include "messages/message_table.h"
#include "script_fixture.h"

namespace {

using testsupport::Commands;
using testsupport::Var;

// Fixture that builds branch command lists and runs each one both through the general command path
// and precompiled, so that both routes are checked against the same expected case.
class ConditionTest : public ScriptTest {
 protected:
  // A branch with `cases` cases and an else; case k sets Var(0) to k, the else to 99.
  EventCommandList Branch(EventCommand condition, int cases) {
    Commands c;
    EventCommandList list;
    // The condition sits at indent 0, the same level as the case markers, so the markers are read
    // as its cases.
    condition.indent = 0;
    list.push_back(condition);
    for (int k = 1; k <= cases; ++k) {
      c = Commands();
      // Case marker k opens at indent 0 and its body at indent 1, so a run that lands in case k
      // leaves Var(0) == k.
      c.Add({401, k}, 0).Add({121, Var(0), k, 0, VarFlags(0, 0, kLitAB)}, 1);
      for (EventCommand& e : c.Open()) list.push_back(e);
    }
    c = Commands();
    // The else marker, its body writing 99, then the closing code; a condition that picks no case
    // shows as 99.
    c.Add({420, 0}, 0).Add({121, Var(0), 99, 0, VarFlags(0, 0, kLitAB)}, 1).Add({499}, 0);
    for (EventCommand& e : c.List()) list.push_back(e);
    return list;
  }
  static EventCommand Make(std::vector<int32_t> args, std::vector<std::string> strings = {}) {
    EventCommand e;
    e.args = std::move(args);
    e.strings = std::move(strings);
    return e;
  }
};

struct NumberCase {
  const char* name;
  int32_t left, right;
  int op;
  bool holds;
};

// Op 6 holds when every bit of the right side is set in the left: 7 & 5 == 5 holds, 2 & 5 == 0
// fails, and a right side of 0 always holds.
const NumberCase kNumbers[] = {
    {"greater", 5, 3, 0, true},  {"greater, equal", 3, 3, 0, false}, {"at least", 3, 3, 1, true},
    {"equal", 4, 4, 2, true},    {"at most", 4, 5, 3, true},        {"less", 5, 4, 4, false},
    {"differs", 5, 4, 5, true},  {"bits set", 7, 5, 6, true},       {"bits missing", 2, 5, 6, false},
    {"bits of 0", 2, 0, 6, true}, {"operator 7 never holds", 1, 1, 7, false},
};

TEST_F(ConditionTest, NumberOperatorsGeneralAndPrecompiled) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.name);
    Put(Var(1), c.left);
    Put(Var(2), c.right);
    const EventCommandList list = Branch(Make({111, 1, Var(1), Var(2), c.op}), 1);
    // Var(0) is cleared before each run, so a run that entered no branch at all leaves 0 and
    // matches neither expectation.
    Put(Var(0), 0);
    RunGeneral(list);
    EXPECT_EQ(Get(Var(0)), c.holds ? 1 : 99);
    Put(Var(0), 0);
    RunPrecompiled(list);
    EXPECT_EQ(Get(Var(0)), c.holds ? 1 : 99);
  }
}

TEST_F(ConditionTest, FirstHoldingConditionPicksTheCase) {
  Put(Var(1), 10);
  // Three conditions: Var(1) < 0, Var(1) == literal 1000005, Var(1) >= 10.
  const EventCommandList list =
      Branch(Make({111, 3, Var(1), 0, 0x10 | 4, Var(1), 1000005, 0x10 | 2, Var(1), 10, 0x10 | 1}), 3);
  RunGeneral(list);
  EXPECT_EQ(Get(Var(0)), 3);
  // 1000005 satisfies both the second and the third condition; the first one that holds wins, so
  // case 2.
  Put(Var(1), 1000005);
  RunGeneral(list);
  EXPECT_EQ(Get(Var(0)), 2);
  RunPrecompiled(list);
  EXPECT_EQ(Get(Var(0)), 2);
  Put(Var(1), -25);
  RunPrecompiled(list);
  EXPECT_EQ(Get(Var(0)), 1);
  // No condition: the else.
  RunGeneral(Branch(Make({111, 0}), 0));
  EXPECT_EQ(Get(Var(0)), 99);
}

struct TextCase {
  const char* name;
  const char* left;
  const char* right;
  int op;
  bool holds;
};

const TextCase kTexts[] = {
    {"equal", "abc", "abc", 0, true},
    {"equal, other length", "abc", "ab", 0, false},
    {"differs", "abc", "abd", 1, true},
    {"contains", "xxabyy", "ab", 2, true},
    {"begins with", "abyy", "ab", 3, true},
    {"begins with, later", "xab", "ab", 3, false},
    {"begins with empty", "ab", "", 3, false},
    {"does not contain", "xyz", "ab", 4, true},
    {"does not contain empty", "xyz", "", 4, true},
    {"ends with", "xxab", "ab", 5, true},
    {"ends with, longer", "b", "ab", 5, false},
    {"whole match a+ on caab", "caab", "a+", 6, false},
    {"whole match a+ on aa", "aa", "a+", 6, true},
    {"unicode class", "日本", "[日本]+", 6, true},
    {"operator 7 never holds", "a", "a", 7, false},
};

TEST_F(ConditionTest, TextOperators) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    PutText(3000001, c.left);
    // The left string variable sits in the low bits and the operator in the top four bits.
    const uint32_t word = 3000001u | (static_cast<uint32_t>(c.op) << 28);
    RunGeneral(Branch(Make({112, 1, static_cast<int32_t>(word)}, {c.right}), 1));
    EXPECT_EQ(Get(Var(0)), c.holds ? 1 : 99);
  }
}

TEST_F(ConditionTest, TextRightSideFromAVariable) {
  PutText(3000001, "hello");
  PutText(3000002, "ell");
  // Bit 24 makes the next argument a variable number for the right side instead of the command's
  // string.
  const uint32_t word = 3000001u | (1u << 24) | (2u << 28);  // contains, right side a variable
  RunGeneral(Branch(Make({112, 1, static_cast<int32_t>(word), 3000002}), 1));
  EXPECT_EQ(Get(Var(0)), 1);
}

TEST_F(ConditionTest, BadPatternReportsOnceAndTheNextConditionIsTested) {
  PutText(3000001, "abc");
  const int32_t regex = static_cast<int32_t>(3000001u | (6u << 28));
  const int32_t equal = static_cast<int32_t>(3000001u | (0u << 28));
  // The strings pair with the conditions in order: the invalid pattern "(" goes with the first,
  // "abc" with the second. The bad first condition counts as not holding, so the equal test picks
  // case 2.
  const EventCommandList list = Branch(Make({112, 2, regex, equal}, {"(", "abc"}), 2);
  RunGeneral(list);
  EXPECT_EQ(Get(Var(0)), 2);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find(GetMessageText(L"【条件(文字列)】[エラー] 不正な正規表現です。")), std::string::npos);
  EXPECT_NE(Reports()[0].find(" => "), std::string::npos);  // the library's description follows
  RunGeneral(list);
  EXPECT_EQ(Reports().size(), 2u);  // once per execution
}

TEST_F(ConditionTest, LongTextsNeverExhaustTheStack) {
  PutText(3000001, std::string(1000000, 'a'));
  const int32_t regex = static_cast<int32_t>(3000001u | (6u << 28));
  RunGeneral(Branch(Make({112, 1, regex}, {"(a|b)*"}), 1));
  // Either the match is found or the limit is reported; the condition never crashes.
  const int result = Get(Var(0));
  EXPECT_TRUE(result == 1 || (result == 99 && Reports().size() == 1u));
  // The text holds no 'b', so the pattern can never match and the else runs.
  RunGeneral(Branch(Make({112, 1, regex}, {"(a*)*b"}), 1));
  EXPECT_EQ(Get(Var(0)), 99);
}

}  // namespace

// The variable command: operators, limits, real numbers, ranges, indirect operands and
// string targets.
#include <gtest/gtest.h>

#include "gamedata/database.h"
#include "interpreter/commands_variable.h"
#include "messages/message_table.h"
#include "script_fixture.h"

namespace {

using testsupport::Commands;
using testsupport::Var;

class VariableCommandTest : public ScriptTest {};

// One row of the arithmetic table: t is the target's start, a and b the operands, and assign and
// calc the two codes VarFlags packs, named by the rows (calc 3 divide, assign 9 angle, assign 13
// nothing). Results are held to ±2000000000, or to ±999999 with flag 0x1. Flag 0x2 keeps A calc B
// as a real number: a 7, b 2 and calc 3 give 3.5, so assign 3 gives 2 × 3.5 = 7, where the integer
// 3 gives 6.
struct ArithmeticCase {
  const char* name;
  int32_t t, a, b;
  int assign, calc;
  int32_t extra;  // flags besides the literal ones
  int32_t expected;
};

// Target Var(0) starts at t; A and B are literals.
const ArithmeticCase kArithmetic[] = {
    {"sum limited high", 0, 2000000000, 1, 0, 0, 0, 2000000000},
    {"difference limited low", 0, -2000000000, 5, 0, 1, 0, -2000000000},
    {"sum limited to six digits", 0, 2000000000, 1, 0, 0, 0x1, 999999},
    {"difference limited to six digits", 0, -2000000000, 5, 0, 1, 0x1, -999999},
    {"product limited", 0, 100000, 100000, 0, 2, 0, 2000000000},
    {"divide by 0 counts as 1", 0, 7, 0, 0, 3, 0, 7},
    {"remainder by 0", 5, 7, 0, 0, 4, 0, 0},
    {"divide truncates", 0, -7, 2, 0, 3, 0, -3},
    {"remainder keeps the dividend's sign", 0, -7, 2, 0, 4, 0, -1},
    {"and", 0, 12, 10, 0, 5, 0, 8},
    {"or", 0, 12, 10, 0, 7, 0, 14},
    {"xor", 0, 12, 10, 0, 8, 0, 6},
    {"shift 33 is 1", 0, 1, 33, 0, 9, 0, 2},
    {"shift -1 keeps the sign", 0, -8, -1, 0, 9, 0, -4},
    {"add to", 10, 3, 0, 1, 0, 0, 13},
    {"subtract from", 10, 3, 0, 2, 0, 0, 7},
    {"multiply", 10, 3, 0, 3, 0, 0, 30},
    {"divide", 10, 3, 0, 4, 0, 0, 3},
    {"divide by R 0 leaves T", 10, 0, 0, 4, 0, 0, 10},
    {"remainder", 10, 3, 0, 5, 0, 0, 1},
    {"larger", 10, 3, 0, 6, 0, 0, 10},
    {"smaller", 10, 3, 0, 7, 0, 0, 3},
    {"absolute", 10, -3, 0, 8, 0, 0, 3},
    {"angle of 0,0", 10, 0, 0, 9, 0, 0, 0},
    {"angle of -1,-1", 10, -1, -1, 9, 0, 0, 2250},
    {"angle of 1,1", 10, 1, 1, 9, 0, 0, 450},
    {"angle of -1,0", 10, -1, 0, 9, 0, 0, 1800},
    {"angle of 0,-1", 10, 0, -1, 9, 0, 0, 2700},
    {"sine 900", 0, 900, 0, 10, 0, 0, 1000},
    {"sine 300 truncates", 0, 300, 0, 10, 0, 0, 499},
    {"cosine 900", 0, 900, 0, 11, 0, 0, 0},
    {"cosine 1800", 0, 1800, 0, 11, 0, 0, -1000},
    {"square root 2", 0, 2, 0, 12, 0, 0, 1414},
    {"square root -1", 0, -1, 0, 12, 0, 0, 0},
    {"real: product of T and 3.5", 2, 7, 2, 3, 3, 0x2, 7},
    {"integer: product of T and 3", 2, 7, 2, 3, 3, 0, 6},
    {"real: T divided by 0.5", 10, 1, 2, 4, 3, 0x2, 20},
    {"integer: T divided by R 0", 10, 1, 2, 4, 3, 0, 10},
    {"real: huge quotient limited", 0, 2000000000, 0, 0, 3, 0x2, 2000000000},
    {"real: product limited", 0, 100000, 100000, 0, 2, 0x2, 2000000000},
    {"assignment code 13 stores nothing", 42, 1, 1, 13, 0, 0, 42},
};

// Each case runs once with kLitAB, so a and b are numbers. Angles work in tenths of a degree and
// sine results are scaled by 1000 and truncated, so the angle of (1, 1) is 450 and the sine of 300
// comes out as 499.
TEST_F(VariableCommandTest, ArithmeticAndAssignment) {
  for (const ArithmeticCase& c : kArithmetic) {
    SCOPED_TRACE(c.name);
    Put(Var(0), c.t);
    RunGeneral(Commands().Add({121, Var(0), c.a, c.b, VarFlags(c.assign, c.calc, c.extra | kLitAB)}).List());
    EXPECT_EQ(Get(Var(0)), c.expected);
  }
}

// Normal variables take a shorter path for plain commands: the same table, with the target
// and the operands as normal variables.
TEST_F(VariableCommandTest, NormalVariablesFollowTheSameRules) {
  // Ten normal variables put kT, kA and kB in the store and leave kT + 50 outside it, for the
  // report at the end.
  LiveVariables.variableSets[0].resize(10);
  constexpr int32_t kT = 2000000, kA = 2000001, kB = 2000002;
  for (const ArithmeticCase& c : kArithmetic) {
    SCOPED_TRACE(c.name);
    Put(kT, c.t);
    RunGeneral(Commands().Add({121, kT, c.a, c.b, VarFlags(c.assign, c.calc, c.extra | kLitAB)}).List());
    EXPECT_EQ(Get(kT), c.expected);
    Put(kT, c.t);
    Put(kA, c.a);
    Put(kB, c.b);
    RunGeneral(Commands().Add({121, kT, kA, kB, VarFlags(c.assign, c.calc, c.extra)}).List());
    EXPECT_EQ(Get(kT), c.expected);
  }
  // A normal variable the store does not hold is still reported.
  RunGeneral(Commands().Add({121, kT + 50, 1, 0, VarFlags(0, 0)}).List());
  EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(VariableCommandTest, SmallestIntegerByMinusOneIsDefined) {
  // Var(1) holds the smallest integer (only a fast form can produce it).
  const int32_t kMin = INT32_MIN;
  int32_t b = -1;
  // INT32_MIN divided by -1 does not fit in 32 bits. The division answers the upper limit,
  // 2000000000, but with the last argument true it answers INT32_MIN, and the remainder is 0.
  EXPECT_EQ(VariableArithmetic(3, kMin, b, false), 2000000000);
  EXPECT_EQ(VariableArithmetic(3, kMin, b, true), kMin);
  EXPECT_EQ(VariableArithmetic(4, kMin, b, false), 0);
  int32_t out = 0;
  // VariableAssignment takes the code, then T, then R. T = INT32_MIN divided by R = -1 gives
  // 2000000000, the remainder gives 0, and the absolute value of INT32_MIN as R is also held to
  // 2000000000.
  ASSERT_TRUE(VariableAssignment(4, kMin, -1, 0, 0, false, out));
  EXPECT_EQ(out, 2000000000);
  ASSERT_TRUE(VariableAssignment(5, kMin, -1, 0, 0, false, out));
  EXPECT_EQ(out, 0);
  ASSERT_TRUE(VariableAssignment(8, 0, kMin, 0, 0, false, out));
  EXPECT_EQ(out, 2000000000);
  // The whole 32-bit span for the random operator draws without a division by zero.
  int32_t max = INT32_MAX;
  (void)VariableArithmetic(6, kMin, max, false);
}

// The bounds 5 and 3 come in reversed order, yet each draw stays within them; equal bounds of 9
// can only give 9.
TEST_F(VariableCommandTest, RandomStaysBetweenItsBounds) {
  for (int i = 0; i < 50; ++i) {
    RunGeneral(Commands().Add({121, Var(0), 5, 3, VarFlags(0, 6, kLitAB)}).Add({121, Var(1), 9, 9, VarFlags(0, 6, kLitAB)}).List());
    EXPECT_GE(Get(Var(0)), 3);
    EXPECT_LE(Get(Var(0)), 5);
    EXPECT_EQ(Get(Var(1)), 9);
  }
}

TEST_F(VariableCommandTest, OperandsReadVariablesTextsAndIndirectCodes) {
  Put(Var(1), 40);
  PutText(3000001, "  -12abc");
  Put(Var(2), Var(1));  // an indirect code
  RunGeneral(Commands()
                 .Add({121, Var(0), Var(1), 3000001, VarFlags(0, 0)})            // 40 + (-12)
                 .Add({121, Var(3), Var(2), 1, VarFlags(0, 0, 0x20 | kLitB)})    // *Var(2) + 1
                 .Add({121, Var(2), 5, 0, VarFlags(0, 0, 0x10 | kLitAB)})        // target Var(1) through Var(2)
                 .List());
  // Var(0) is 40 plus -12, the leading number of "  -12abc", giving 28. Flag 0x20 reads A through
  // the code held in Var(2), which is 40, so Var(3) is 41. Flag 0x10 sends the 5 to Var(1), the
  // variable Var(2) names, and Var(2) keeps its code.
  EXPECT_EQ(Get(Var(0)), 28);
  EXPECT_EQ(Get(Var(3)), 41);
  EXPECT_EQ(Get(Var(1)), 5);
  EXPECT_EQ(Get(Var(2)), Var(1));
}

TEST_F(VariableCommandTest, IndirectCodesBelowAMillionAreReported) {
  Put(Var(1), 7);
  RunGeneral(Commands()
                 .Add({121, Var(0), 5, 0, VarFlags(0, 0, 0x20 | kLitAB)})
                 .Add({121, Var(0), 0, 5, VarFlags(0, 0, 0x40 | kLitAB)})
                 .Add({121, Var(1), 5, 0, VarFlags(0, 0, 0x10 | kLitAB)})
                 .List());
  // The three indirect codes are 5, 5 and the 7 held in Var(1), and each lies at or below 999999.
  // So each command gives one report that names its code.
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_NE(reports[0].find(FormatMessageText(GetMessageText(L"変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d"), 5)),
            std::string::npos);
  EXPECT_NE(reports[1].find(FormatMessageText(GetMessageText(L"変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d"), 5)),
            std::string::npos);
  EXPECT_NE(reports[2].find(FormatMessageText(GetMessageText(L"変数操作エラーD：999999以下の場所に格納しようとしました > %d"), 7)),
            std::string::npos);
  EXPECT_EQ(Get(Var(0)), 0);
}

// A read that misses the database is reported by the database, then once more by the run
// loop with the interpreter's place when it next takes over, which clears the miss: later
// commands report nothing.
TEST_F(VariableCommandTest, ADatabaseMissIsReportedOnceWithTheCommandsPlace) {
  constexpr int32_t kUserDbType5 = 1000000000 + 5 * 1000000;  // type 5, data 0, field 0
  UserDatabase.kind = kUserDatabaseKind;  // as loaded, without types
  RunGeneral(Commands()
                 .Add({121, Var(1), 3, 0, VarFlags(0, 0, kLitAB)})
                 .Add({121, Var(0), kUserDbType5, 0, VarFlags(0, 0, kLitB)})
                 .Add({180, 1})  // the run loop takes over at the wait
                 .Add({121, Var(2), 4, 0, VarFlags(0, 0, kLitAB)})
                 .List());
  // The database's own report comes first and runs on past its first line. The run loop's report
  // gives -1, 7 and 2 as the event, common event and line numbers, with nothing after them.
  const std::vector<std::string> expected = {
      FormatMessageText(GetMessageText(L"【%s】エラー：存在しないタイプ番号 %d を読みに行っています"),
                        GetMessageText(L"ユーザDB"), 5),
      FormatMessageText(GetMessageText(L"Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました"), -1, 7, 2),
  };
  const std::vector<std::string> reports = Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].rfind(expected[0] + "\r\n", 0), 0u) << reports[0];
  EXPECT_EQ(reports[1], expected[1] + "\r\n\r\n\r\n") << "no detail, no location";
  // The flag back at 0 shows the miss was cleared, so the command after the wait adds no report
  // while still storing 4.
  EXPECT_EQ(DatabaseAccessErrorFlag, 0);
  EXPECT_EQ(Get(Var(0)), 0);
  EXPECT_EQ(Get(Var(2)), 4);
}

TEST_F(VariableCommandTest, RangesWriteEachTargetAndStopAtTheFirstThatNamesNothing) {
  RunGeneral(Commands()
                 .Add({121, Var(0), 5, 0, VarFlags(0, 0, 0x10000 | kLitAB), 2})
                 .Add({121, Var(10), 6, 0, VarFlags(0, 0, 0x10000 | kLitAB), -4})
                 .List());
  // With flag 0x10000, the sixth argument counts targets after the first. A count of 2 writes
  // Var(0) to Var(2) and leaves Var(3) alone, while -4 writes Var(10) but not Var(11).
  EXPECT_EQ(Get(Var(0)), 5);
  EXPECT_EQ(Get(Var(1)), 5);
  EXPECT_EQ(Get(Var(2)), 5);
  EXPECT_EQ(Get(Var(3)), 0);
  EXPECT_EQ(Get(Var(10)), 6);
  EXPECT_EQ(Get(Var(11)), 0);
  // Two thousand million targets from the last common self variable on: the run ends
  // past the last common event, at once.
  const int32_t last = 15000000 + 7 * 100 + 99;
  RunGeneral(Commands().Add({121, last, 9, 0, VarFlags(0, 0, 0x10000 | kLitAB), 2000000000}).List());
  EXPECT_EQ(Get(last), 9);
}

TEST_F(VariableCommandTest, StringTargetsJoinTexts) {
  PutText(3000001, "ab");
  PutText(3000002, "cd");
  PutText(3000003, "old");
  PutText(3000004, "keep");
  RunGeneral(Commands()
                 .Add({121, 3000000, 3000001, 3000002, VarFlags(0, 0)})
                 .Add({121, 3000003, 3999999, 0, VarFlags(0, 0)})          // reads <<ERROR>>: empty
                 .Add({121, 3000004, 3999999, 0, VarFlags(1, 0)})          // appends nothing
                 .Add({121, 3000001, 3000002, 0, VarFlags(1, 0)})          // "ab" + "cd"
                 .List());
  // 3000000 gets A and B joined, "ab" + "cd". The set from 3999999 empties 3000003, the append
  // from it leaves "keep", and 3000001 gets "cd" added to its own "ab".
  EXPECT_EQ(Text(3000000), "abcd");
  EXPECT_EQ(Text(3000003), "");
  EXPECT_EQ(Text(3000004), "keep");
  EXPECT_EQ(Text(3000001), "abcd");
}

TEST_F(VariableCommandTest, StringTargetWithANumberIsReportedAndRangesSkipTexts) {
  PutText(3000000, "x");
  RunGeneral(Commands()
                 .Add({121, 3000000, 5, 0, VarFlags(0, 0, kLitAB)})
                 .Add({121, 3000000, 3000001, 0, VarFlags(0, 0, 0x10000), 1})
                 .List());
  // The number set into a text is reported and stores nothing. The range over 3000000 and 3000001
  // adds no second report and leaves "x", so the range passes over text targets.
  EXPECT_EQ(Text(3000000), "x");
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find(GetMessageText(L"エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました")),
            std::string::npos);
}

}  // namespace

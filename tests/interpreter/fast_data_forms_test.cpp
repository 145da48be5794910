// The speed-up pass's database and XY-array cell forms: which commands get them, and
// their effects, checked against the rules themselves.
#include <gtest/gtest.h>

#include "gamedata/database.h"
#include "gamedata/xy_array.h"
#include "interpreter/database_cells.h"
#include "messages/message_table.h"
#include "script_fixture.h"

namespace {

using testsupport::Commands;
using testsupport::Var;

int32_t V(int n) { return Var(n); }

// The flags word of the database and XY-array commands.
constexpr int32_t DataFlags(int op, int selector, int mode, int32_t extra = 0) {
  return extra | (op << 4) | (selector << 8) | (mode << 12);
}
constexpr int kSystem = 1;  // (2 would name the user database)
constexpr int kXy = 3;

class FastDataFormsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // System database type 2: fields 0 (integer, default 50), 1 (text), 2 (integer, default 7).
    SystemDatabase.SetTypeCount(3);
    SystemDatabase.AppendFields(2, ByteList{1, 2, 1}, 3, IntList{50, 0, 7});
    SystemDatabase.typeInfos[2].fieldDefaults = {50, 0, 7};
    SystemDatabase.SetDataCount(2, 4);
  }
  static EventCommandList Pass(EventCommandList list) {
    EXPECT_TRUE(PrecompileCommandList(list, 7));
    return list;
  }
  // Runs one command after the pass and answers the code the pass gave it.
  int32_t RunOne(const EventCommand& c) {
    EventCommandList list{c};
    RunPrecompiled(list);
    return GameCommonEvents.events[7].commands[0].args[0];
  }
  static EventCommand Command(IntList args, StringList strings = {}) {
    EventCommand c;
    c.args = std::move(args);
    c.strings = std::move(strings);
    return c;
  }
};

TEST_F(FastDataFormsTest, WhichCommandsThePassRewrites) {
  struct Case {
    const char* what;
    IntList args;
    StringList strings;
    int32_t code;
  };
  const Case cases[] = {
      {"database write", {250, 2, 1, 0, DataFlags(0, kSystem, 0), V(0)}, {}, 250100},
      {"database read", {250, 2, V(1), 2, DataFlags(3, kSystem, 1), V(0)}, {}, 250101},
      {"database read into a literal", {250, 2, 1, 0, DataFlags(0, kSystem, 1), 5}, {}, 250},
      {"database text field", {250, 2, 1, 1, DataFlags(0, kSystem, 0), V(0)}, {}, 250},
      {"database type missing", {250, 9, 1, 0, DataFlags(0, kSystem, 0), V(0)}, {}, 250},
      {"database indirect operand", {250, 2, 1, 0, DataFlags(0, kSystem, 0, 1), V(0)}, {}, 250},
      {"database initialise", {250, 2, -2, 0, DataFlags(0, kSystem, 0), V(0)}, {}, 250},
      {"database other mode", {250, 2, 1, 0, DataFlags(0, kSystem, 2), V(0)}, {}, 250},
      {"xy write by number", {255, 4, 2, 3, DataFlags(1, kXy, 0), V(0)}, {}, 255001},
      {"xy write by name", {255, 0, V(1), 3, DataFlags(4, kXy, 0, 1 << 16), 9}, {"", "map", "", ""}, 255104},
      {"xy read by number", {255, V(2), 2, 3, DataFlags(0, kXy, 1), V(0)}, {}, 255200},
      {"xy read by name", {255, 0, 2, 3, DataFlags(2, kXy, 1, 1 << 16), V(0)}, {"", "map", "", ""}, 255302},
      {"xy name with a code", {255, 0, 2, 3, DataFlags(0, kXy, 0, 1 << 16), 9}, {"", "\\v[1]", "", ""}, 255},
      {"xy name without four texts", {255, 0, 2, 3, DataFlags(0, kXy, 0, 1 << 16), 9}, {"", "map"}, 255},
      {"xy row count", {255, 4, -1, 0, DataFlags(0, kXy, 1), V(0)}, {}, 255},
      {"xy text written", {255, 4, 2, 3, DataFlags(0, kXy, 0, 2), 0}, {"12"}, 255},
      {"xy read into a literal", {255, 4, 2, 3, DataFlags(0, kXy, 1), 5}, {}, 255},
      {"xy operator 5", {255, 4, 2, 3, DataFlags(5, kXy, 0), 5}, {}, 255},
      {"xy array in a text variable", {255, 3000000, 2, 3, DataFlags(0, kXy, 0), 5}, {}, 255},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const EventCommandList once = Pass({Command(k.args, k.strings)});
    EXPECT_EQ(once[0].args[0], k.code);
    EXPECT_EQ(Pass(once), once);  // the pass again changes nothing
  }
}

// A write changes the cell by the operator with the variable; a read changes the variable
// by the operator with the cell: the same rule both ways.
TEST_F(FastDataFormsTest, DatabaseOperators) {
  struct Case {
    int op;
    int32_t current;
    int32_t value;
    int32_t result;
  };
  const Case cases[] = {
      {0, 10, 3, 3},
      {1, 10, 3, 13},
      {2, 10, 3, 7},
      {3, 10, 3, 30},
      {4, -7, 2, -3},
      {4, 10, 0, 10},  // division by 0 keeps the value
      {5, -7, 2, -1},
      {5, 10, 0, 0},   // remainder by 0 is 0
      {6, 10, 3, 10},
      {7, 10, 3, 3},
      {1, INT32_MAX, 1, INT32_MIN},  // sums wrap
      {4, INT32_MIN, -1, INT32_MIN},  // no trap
      {5, INT32_MIN, -1, 0},
      {9, 10, 3, 10},  // operators 8 to 15 keep the value
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "op " << k.op << " " << k.current << " " << k.value);
    *SystemDatabase.IntCell(2, 1, 2) = k.current;
    Put(V(0), k.value);
    EXPECT_EQ(RunOne(Command({250, 2, 1, 2, DataFlags(k.op, kSystem, 0), V(0)})), 250100);
    EXPECT_EQ(SystemDatabase.ReadInt(2, 1, 2), k.result);
    *SystemDatabase.IntCell(2, 1, 2) = k.value;
    Put(V(0), k.current);
    EXPECT_EQ(RunOne(Command({250, 2, 1, 2, DataFlags(k.op, kSystem, 1), V(0)})), 250101);
    EXPECT_EQ(Get(V(0)), k.result);
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(FastDataFormsTest, DatabaseRowsBeyondTheCountAndNegativeNumbers) {
  // A write past the last row grows the type; a read past it gives the field's default.
  Put(V(1), 6);
  Put(V(0), 99);
  RunOne(Command({250, 2, V(1), 2, DataFlags(0, kSystem, 0), V(0)}));
  EXPECT_EQ(SystemDatabase.DataCount(2), 7);
  EXPECT_EQ(SystemDatabase.ReadInt(2, 6, 2), 99);
  EXPECT_EQ(SystemDatabase.ReadInt(2, 5, 2), 7);  // rows between take the defaults
  Put(V(1), 20);
  RunOne(Command({250, 2, V(1), 2, DataFlags(0, kSystem, 1), V(2)}));
  EXPECT_EQ(Get(V(2)), 7);
  EXPECT_EQ(SystemDatabase.DataCount(2), 7);
  // A literal row inside the count at the pass, removed since: read again, the default.
  const EventCommandList list = {Command({250, 2, 3, 0, DataFlags(0, kSystem, 1), V(3)}),
                                 Command({250, 2, 3, 0, DataFlags(1, kSystem, 0), V(0)})};
  SetCommon(7, list);
  PrecompileCommonEvents();
  ASSERT_EQ(GameCommonEvents.events[7].commands[0].jumpTargets, (IntList{1, 0, 0, 1, 1}));
  SystemDatabase.SetDataCount(2, 2);
  Game_EventInterpreter in;
  in.StartCommonEvent(7, -1, -1);
  Drive(in, 3);
  EXPECT_EQ(Get(V(3)), 50);
  EXPECT_EQ(SystemDatabase.DataCount(2), 4);  // and the write grew the type again
  EXPECT_EQ(SystemDatabase.ReadInt(2, 3, 0), 50 + 99);
  // A negative data number reports once and changes nothing; a huge one allocates nothing.
  Put(V(1), -4);
  RunOne(Command({250, 2, V(1), 2, DataFlags(0, kSystem, 0), V(0)}));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("-4"), std::string::npos);
  EXPECT_NE(Reports()[0].find(GetMessageText(L"システムDB")), std::string::npos);
  Put(V(1), 2000000000);
  RunOne(Command({250, 2, V(1), 2, DataFlags(0, kSystem, 0), V(0)}));
  EXPECT_EQ(SystemDatabase.DataCount(2), 4);
}

TEST_F(FastDataFormsTest, ADatabaseFormFollowsItsTypeThroughChanges) {
  const EventCommandList list = {Command({250, 2, 1, 2, DataFlags(1, kSystem, 0), 5})};
  SetCommon(7, list);
  PrecompileCommonEvents();
  ASSERT_EQ(GameCommonEvents.events[7].commands[0].args[0], 250100);
  auto run = [] {
    Game_EventInterpreter in;
    in.StartCommonEvent(7, -1, -1);
    Drive(in, 3);
  };
  run();
  EXPECT_EQ(SystemDatabase.ReadInt(2, 1, 2), 12);
  SystemDatabase.SetDataCount(2, 5000);  // the rows move in memory
  run();
  EXPECT_EQ(SystemDatabase.ReadInt(2, 1, 2), 17);
  // Field 2 becomes a text field: the general command takes over and appends the number
  // as text.
  SystemDatabase.AppendFields(2, ByteList{1, 2, 2}, 3, IntList{});
  run();
  EXPECT_EQ(SystemDatabase.ReadString(2, 1, 2), "5");
  EXPECT_TRUE(Reports().empty());
  // The database is replaced by one without the type: the general command's write finds
  // no type, reports it and makes none.
  SystemDatabase = Database();
  run();
  EXPECT_EQ(SystemDatabase.TypeCount(), 0);
  EXPECT_FALSE(Reports().empty());
}

// Inside a sped-up loop the database forms run with the other fast forms and the general
// commands; a write that grows its type moves the rows, and the commands after it find
// their cells where they are.
TEST_F(FastDataFormsTest, DatabaseFormsInsideASpedUpLoop) {
  constexpr int32_t kCell = 1300000000 + 2 * 1000000 + 0 * 100 + 2;  // system type 2, data 0, field 2
  *SystemDatabase.IntCell(2, 0, 2) = 5;
  Put(V(1), 4);  // the first data number past the count
  const EventCommandList list = Commands()
                                    .Add({179, 3})
                                    .Add({250, 2, V(1), 2, DataFlags(0, kSystem, 0), V(1)}, 1)  // grows
                                    .Add({121, V(2), V(2), kCell, VarFlags(0, 0)}, 1)  // V2 += cell, general
                                    .Add({121, V(1), 1, 0, VarFlags(1, 0)}, 1)
                                    .Add({250, 2, 0, 2, DataFlags(1, kSystem, 0), 1}, 1)  // cell += 1
                                    .Add({250, 2, 0, 2, DataFlags(0, kSystem, 1), V(3)}, 1)
                                    .Add({498}, 0)
                                    .List();
  RunPrecompiled(list);
  const EventCommandList& sped = GameCommonEvents.events[7].commands;
  ASSERT_EQ(sped[1].args[0], 250100);
  ASSERT_EQ(sped[2].args[0], 121);
  ASSERT_GE(sped[3].args[0], 210000);
  ASSERT_EQ(sped[4].args[0], 250100);
  ASSERT_EQ(sped[5].args[0], 250101);
  EXPECT_EQ(SystemDatabase.DataCount(2), 7);
  for (int d = 4; d < 7; ++d) EXPECT_EQ(SystemDatabase.ReadInt(2, d, 2), d);
  EXPECT_EQ(Get(V(1)), 7);
  EXPECT_EQ(Get(V(2)), 5 + 6 + 7);
  EXPECT_EQ(Get(V(3)), 8);
  EXPECT_TRUE(Reports().empty());
}

// The XY-array cell forms against the XY-array command's rules.
TEST_F(FastDataFormsTest, XyArrayCells) {
  const int32_t write = DataFlags(0, kXy, 0);
  const int32_t read = DataFlags(0, kXy, 1);
  // Writing 7 into (2, 3) of an array that does not exist creates it.
  RunOne(Command({255, 4, 2, 3, write, 7}));
  EXPECT_EQ(GetXYCellByNumber(4, 2, 3), 7);
  EXPECT_EQ(RunOne(Command({255, 4, 2, 3, read, V(0)})), 255200);
  EXPECT_EQ(Get(V(0)), 7);
  RunOne(Command({255, 4, 5, 0, read, V(0)}));
  EXPECT_EQ(Get(V(0)), 0);
  struct Case {
    int op;
    int32_t value;
    int32_t result;
  };
  for (const Case& k : {Case{1, 5, 15}, Case{2, 5, 5}, Case{3, 5, 50}, Case{4, 0, 10}, Case{4, 3, 3}}) {
    SCOPED_TRACE(testing::Message() << "op " << k.op);
    SetXYCellRawByNumber(4, 1, 1, 10);
    Put(V(1), k.value);
    EXPECT_EQ(RunOne(Command({255, 4, 1, 1, DataFlags(k.op, kXy, 0), V(1)})), 255000 + k.op);
    EXPECT_EQ(GetXYCellByNumber(4, 1, 1), k.result);
    Put(V(2), 10);
    RunOne(Command({255, 4, 1, 1, DataFlags(k.op, kXy, 1), V(2)}));  // 10 op the cell
    EXPECT_EQ(Get(V(2)), DatabaseOperator(k.op, 10, k.result));
  }
  // By name; the array number, row and column from variables.
  Put(V(3), 8);
  Put(V(4), 12000);  // a column of 10000 and more carries into the row
  RunOne(Command({255, 0, 1, V(4), DataFlags(0, kXy, 0, 1 << 16), 42}, {"", "board", "", ""}));
  EXPECT_EQ(GetXYCellByName("board", 2, 2000), 42);
  RunOne(Command({255, V(3), 1, V(4), write, 43}));
  EXPECT_EQ(GetXYCellByNumber(8, 2, 2000), 43);
  EXPECT_TRUE(Reports().empty());
  // A row of -2 empties the array, a column of -2 one row.
  SetXYCellRawByNumber(8, 0, 0, 1);
  Put(V(5), -2);
  RunOne(Command({255, 8, 0, V(5), write, 0}));
  EXPECT_EQ(GetXYArrayRowCountByNumber(8), 3);
  EXPECT_EQ(GetXYArrayWidthByNumber(8), 2001);
  EXPECT_TRUE(FindXYArrayByNumber(8)->front().empty());
  RunOne(Command({255, 8, V(5), 0, write, 0}));
  EXPECT_EQ(GetXYArrayRowCountByNumber(8), 0);
  // A negative row or column in a read reports each and stores nothing.
  Put(V(0), 77);
  Put(V(5), -1);
  RunOne(Command({255, 8, V(5), V(5), read, V(0)}));
  EXPECT_EQ(Get(V(0)), 77);
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_NE(Reports()[0].find(GetMessageText(L"XY配列")), std::string::npos);
  // A row of 10000 is refused by the array's own check.
  Put(V(5), 10000);
  RunOne(Command({255, 8, V(5), 0, write, 5}));
  EXPECT_EQ(Reports().size(), 3u);
  EXPECT_EQ(GetXYArrayRowCountByNumber(8), 0);
}

}  // namespace

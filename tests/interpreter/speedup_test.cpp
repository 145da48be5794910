// The common-event speed-up pass: the rewritten lists, and their runs against the
// general forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/common_events.h"
#include "gamedata/data_loader.h"
#include "gamedata/database.h"
#include "script_fixture.h"

namespace {

using testsupport::Commands;
using testsupport::Var;

// Adds to the script fixture a direct call of the pass and a reader of the first variables.
class SpeedupTest : public ScriptTest {
 protected:
  // Runs the pass on a copy of the list as common event 7 and expects it to succeed.
  static EventCommandList Pass(EventCommandList list) {
    EXPECT_TRUE(PrecompileCommandList(list, 7));
    return list;
  }
  std::vector<int32_t> Vars(int n) {
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Get(Var(i)));
    return out;
  }
};

// Shorthand for Var(n).
int32_t V(int n) { return Var(n); }
constexpr int32_t kSelf = 1600000;  // relative common self variable 0

// Lists run both ways; none of them leaves the limits, so the fast forms' wrap-around
// never shows.
std::vector<EventCommandList> DifferentialLists() {
  // The three lists run the same way with and without the pass. In the loop list, the counted loop
  // leaves V0 at 5 and V1 at 4 because the continue skips one increment. The loop of zero and the
  // false condition leave V5 and V6 at 0, and V7 ends at 1.
  std::vector<EventCommandList> lists;
  // Every fast variable form, on cells and literals.
  {
    Commands c;
    // kLitAB marks both operands as literals, so V1 is 7 and V2 is -3.
    c.Add({121, V(1), 7, 0, VarFlags(0, 0, kLitAB)}).Add({121, V(2), -3, 0, VarFlags(0, 0, kLitAB)});
    // n starts at 3. Twelve assign and calc pairs fill V3 to V14 and the four calcs fill V15 to
    // V18, so the tail uses V19 to V23 and a relative self cell 24 past kSelf + 10. That is within
    // the 40 variables compared.
    int n = 3;
    for (int a = 0; a <= 3; ++a)
      for (int o = 0; o <= 2; ++o) c.Add({121, V(n++), V(1), V(2), VarFlags(a, o)});
    for (int o : {5, 7, 8, 9}) c.Add({121, V(n++), V(1), 3, VarFlags(0, o)});
    c.Add({121, V(n), 100, 0, VarFlags(0, 0)}).Add({121, V(n), 7, 3, VarFlags(4, 0)});
    c.Add({121, V(n + 1), 100, 0, VarFlags(0, 0)}).Add({121, V(n + 1), 7, 3, VarFlags(4, 1)});
    c.Add({121, V(n + 2), V(1), V(2), VarFlags(6, 0)}).Add({121, V(n + 3), V(1), V(2), VarFlags(9, 1)});
    c.Add({121, V(n + 4), 900, 0, VarFlags(10, 0)}).Add({121, kSelf + 10 + n + 5, V(1), 0, VarFlags(0, 0)});
    lists.push_back(c.List());
  }
  // Nested counted and endless loops with continue, break and conditions.
  lists.push_back(Commands()
                      .Add({179, 5})                                       // 5 times
                      .Add({121, V(0), 1, 0, VarFlags(1, 0)}, 1)            // V0 += 1
                      .Add({111, 1, V(0), 3, 0x10 | 2}, 1)                  // V0 == 3: continue
                      .Add({401, 1}, 1)
                      .Add({176}, 2)
                      .Add({499}, 1)
                      .Add({121, V(1), 1, 0, VarFlags(1, 0)}, 1)            // V1 += 1
                      .Add({498}, 0)
                      .Add({170})                                           // endless
                      .Add({121, V(2), 2, 0, VarFlags(1, 0)}, 1)
                      .Add({111, 2, V(2), 10, 0x10 | 1, V(2), 5, 0x10 | 2}, 1)  // >= 10 / == 5
                      .Add({401, 1}, 1)
                      .Add({171}, 2)
                      .Add({401, 2}, 1)
                      .Add({121, V(3), 1, 0, VarFlags(1, 0)}, 2)
                      .Add({420, 0}, 1)
                      .Add({121, V(4), 1, 0, VarFlags(1, 0)}, 2)
                      .Add({499}, 1)
                      .Add({498}, 0)
                      .Add({179, 0})                                        // never runs
                      .Add({121, V(5), 1, 0, VarFlags(1, 0)}, 1)
                      .Add({498}, 0)
                      .Add({111, 1, V(0), 100, 0x10 | 0})                   // false, no else
                      .Add({401, 1})
                      .Add({121, V(6), 1, 0, VarFlags(1, 0)}, 1)
                      .Add({499})
                      .Add({121, V(7), 1, 0, VarFlags(1, 0)})
                      .List());
  // Runs of empty commands, labels and a jump back into a loop's surroundings.
  lists.push_back(Commands()
                      .Add({103})
                      .Add({103})
                      .Add({106}, 0, {"note"})
                      .Add({212}, 0, {"top"})
                      .Add({121, V(0), 1, 0, VarFlags(1, 0)})
                      .Add({179, 3})
                      .Add({121, V(1), 1, 0, VarFlags(1, 0)}, 1)
                      .Add({111, 1, V(0), 4, 0x10 | 4}, 1)
                      .Add({401, 1}, 1)
                      .Add({213}, 2, {"top"})
                      .Add({499}, 1)
                      .Add({498}, 0)
                      .List());
  return lists;
}

// The store is reset before each run, so the precompiled run starts from the same zeros. Both runs
// must match on Var(0) to Var(39) and raise no report.
TEST_F(SpeedupTest, PrecompiledListsEndLikeTheGeneralForms) {
  int index = 0;
  for (const EventCommandList& list : DifferentialLists()) {
    SCOPED_TRACE(index++);
    ResetVariableStore();
    RunGeneral(list);
    const std::vector<int32_t> general = Vars(40);
    ResetVariableStore();
    RunPrecompiled(list);
    EXPECT_EQ(Vars(40), general);
    EXPECT_TRUE(Reports().empty());
  }
}

// Without a reset between runs, the precompiled run starts from V0 = 2000000000. The general form
// ends at 2000000000, while the fast form wraps 4000000000 modulo 2^32 into a negative number.
TEST_F(SpeedupTest, FastFormsWrapWhereTheGeneralFormLimits) {
  const EventCommandList list =
      Commands().Add({121, V(0), V(1), 0, VarFlags(0, 0)}).Add({121, V(0), V(1), 0, VarFlags(1, 0)}).List();
  Put(V(1), 2000000000);
  RunGeneral(list);
  EXPECT_EQ(Get(V(0)), 2000000000);
  RunPrecompiled(list);
  EXPECT_EQ(Get(V(0)), static_cast<int32_t>(4000000000u));
  // The smallest integer divided by -1 wraps in the fast division.
  Put(V(0), INT32_MIN);
  RunPrecompiled(Commands().Add({121, V(0), 0, 1, VarFlags(4, 1)}).List());
  EXPECT_EQ(Get(V(0)), INT32_MIN);
}

TEST_F(SpeedupTest, TheRewrittenForms) {
  const EventCommandList list = Pass(Commands()
                                         .Add({103})                                  // 0
                                         .Add({103})                                  // 1
                                         .Add({179, 0})                               // 2
                                         .Add({121, V(0), 1, 0, VarFlags(1, 0)}, 1)   // 3
                                         .Add({498})                                  // 4
                                         .Add({111, 1, V(0), 0, 0x10 | 0})            // 5
                                         .Add({401, 1})                               // 6
                                         .Add({499})                                  // 7
                                         .Add({121, V(0), V(1), V(2), VarFlags(4, 0)})  // 8: variable divisor
                                         .Add({121, V(0), 8, 2, VarFlags(4, 0)})      // 9
                                         .Add({121, V(0), 8, -8, VarFlags(4, 0)})     // 10: divisor 0
                                         .Add({121, 1100000000, 1, 0, VarFlags(0, 0)})  // 11: database target
                                         .List());
  // The pass rewrites each code as code * 1000 plus a form (103000, 179000, 498001), or as a fast
  // code such as 210010. Jump targets are filled in: the zero loop at 2 points to 4, and the
  // condition maps its branches to 6 and 7.
  EXPECT_EQ(list[0].args[0], 103000);
  EXPECT_EQ(list[0].jumpTargets, (IntList{1}));
  EXPECT_EQ(list[2].args[0], 179000);
  EXPECT_EQ(list[2].jumpTargets, (IntList{4}));
  EXPECT_EQ(list[4].args[0], 498001);
  EXPECT_EQ(list[3].args[0], 210010);
  EXPECT_EQ(list[5].args[0], 111000);
  EXPECT_EQ(list[5].jumpTargets[6], 6);
  EXPECT_EQ(list[5].jumpTargets[10], 7);
  EXPECT_EQ(list[6].jumpTargets, (IntList{2, 7}));
  EXPECT_EQ(list[8].args[0], 121);
  EXPECT_EQ(list[9].args[0], 210040);
  EXPECT_EQ(list[10].args[0], 121);
  EXPECT_EQ(list[11].args[0], 121);
  EXPECT_TRUE(list[11].jumpTargets.empty());
}

TEST_F(SpeedupTest, DatabaseNamesBecomeNumbers) {
  // Registers type "items" as 4, data "potion" as 2 and field "price" as 1. Bits 16 to 18 of
  // byName ask for the type, data and field to be looked up by name.
  TypeNameIndex[kSystemNameSlot]["items"] = 4;
  DataNameIndex[kSystemNameSlot].resize(5);
  FieldNameIndex[kSystemNameSlot].resize(5);
  DataNameIndex[kSystemNameSlot][4]["potion"] = 2;
  FieldNameIndex[kSystemNameSlot][4]["price"] = 1;
  const int32_t byName = (1 << 16) | (1 << 17) | (1 << 18) | (1 << 8);
  const EventCommandList list = Pass(Commands()
                                         .Add({250, 0, 0, 0, byName, V(0)}, 0, {"", "items", "potion", "price"})
                                         .Add({250, 0, 0, 0, byName, V(0)}, 0, {"", "items", "elixir", "price"})
                                         .Add({250, 0, -3, 0, byName, V(0)}, 0, {"", "items", "potion", "price"})
                                         .List());
  // Every name found is replaced by its number, and its bit is cleared, leaving 1 << 8.
  EXPECT_EQ(list[0].args, (IntList{250, 4, 2, 1, 1 << 8, V(0)}));
  // When the data name is missing, only the type is replaced, and the field stays 0 with its bit
  // still set.
  EXPECT_EQ(list[1].args, (IntList{250, 4, 0, 0, (1 << 17) | (1 << 18) | (1 << 8), V(0)}));  // data not found
  // With a data operand of -3, the type and field numbers are written but every name bit stays.
  EXPECT_EQ(list[2].args, (IntList{250, 4, -3, 1, byName, V(0)}));  // a field read: -3 and the names stay
  // A list already passed comes out of the pass unchanged.
  EXPECT_EQ(Pass(list), list);
}

TEST_F(SpeedupTest, ThePassRunTwiceEqualsThePassRunOnce) {
  for (const EventCommandList& list : DifferentialLists()) {
    const EventCommandList once = Pass(list);
    EXPECT_EQ(Pass(once), once);
  }
}

TEST_F(SpeedupTest, ACountedLoopOfZeroAndAFalseBranchWithoutElseArePassedOver) {
  // Only V2 changes: the zero loop's body and the false branch without else are jumped over.
  RunPrecompiled(Commands()
                     .Add({179, 0})
                     .Add({121, V(0), 1, 0, VarFlags(1, 0)}, 1)
                     .Add({498})
                     .Add({111, 1, V(0), 0, 0x10 | 5})  // V0 != 0: false
                     .Add({401, 1})
                     .Add({121, V(1), 1, 0, VarFlags(1, 0)}, 1)
                     .Add({499})
                     .Add({121, V(2), 1, 0, VarFlags(1, 0)})
                     .List());
  EXPECT_EQ(Vars(3), (std::vector<int32_t>{0, 0, 1}));
}

TEST_F(SpeedupTest, FastFormsReachTheirCellsAfterTheStoreChanges) {
  // One type with one field and two rows. The cell ID adds 100 per data row.
  VariableDatabase.SetTypeCount(1);
  VariableDatabase.AppendFields(0, ByteList{1}, 1, IntList{0});
  VariableDatabase.SetDataCount(0, 2);
  const int32_t cell = 1100000000 + 1 * 100;  // type 0, data 1, field 0
  LiveVariables.variableSets[0].resize(8);
  const EventCommandList list = Commands()
                                    .Add({121, 2000005, 1, 0, VarFlags(1, 0)})
                                    .Add({121, cell, 1, 0, VarFlags(1, 0)})
                                    .Add({121, kSelf + 10, 1, 0, VarFlags(1, 0)})
                                    .List();
  SetCommon(7, list);
  PrecompileCommonEvents();
  // The database cell command was rewritten into the fast form 210010.
  ASSERT_EQ(GameCommonEvents.events[7].commands[1].args[0], 210010);
  auto run = [] {
    Game_EventInterpreter in;
    in.StartCommonEvent(7, -1, -1);
    Drive(in, 10);
  };
  run();
  EXPECT_EQ(VariableDatabase.ReadInt(0, 1, 0), 1);
  // The type grows, rows go in before the cell, the variable sets grow.
  VariableDatabase.SetDataCount(0, 5000);
  ASSERT_TRUE(InsertVariableDatabaseData(0, 0, 3));
  LiveVariables.variableSets[0].resize(100000);
  run();
  EXPECT_EQ(VariableDatabase.ReadInt(0, 1, 0), 1);  // the cell id now names the inserted row
  EXPECT_EQ(Get(2000005), 2);
  EXPECT_EQ(Get(Var(0)), 2);
  // A fresh store: the fast forms write into it.
  ResetVariableStore();
  LiveVariables.variableSets[0].resize(8);
  run();
  EXPECT_EQ(Get(2000005), 1);
  EXPECT_EQ(Get(Var(0)), 1);
  // The cell's database type is gone: the general form reports, nothing dangles.
  VariableDatabase.SetTypeCount(0);
  run();
}

// The demo's clock: seconds counted by a loop of sixty one-frame waits, minutes by a
// condition. Driven for the same frames with and without the pass.
TEST_F(SpeedupTest, TheClockCountsTheSameWithAndWithoutThePass) {
  const EventCommandList clock = Commands()
                                     .Add({170})
                                     .Add({179, 60}, 1)
                                     .Add({180, 1}, 2)
                                     .Add({498}, 1)
                                     .Add({121, kSelf + 10, kSelf + 10, 1, 0}, 1)
                                     .Add({111, 1, kSelf + 10, 3, 0x11}, 1)
                                     .Add({401, 1}, 1)
                                     .Add({121, kSelf + 10, 0, 0, 0}, 2)
                                     .Add({121, kSelf + 11, kSelf + 11, 1, 0}, 2)
                                     .Add({499}, 1)
                                     .Add({498})
                                     .List();
  // 60 * 7 + 30 = 450 frames is about seven and a half counts of 60 waits. Var(0) is the self cell
  // kSelf + 10 and Var(1) is kSelf + 11.
  RunGeneral(clock, 60 * 7 + 30);
  const std::vector<int32_t> general = Vars(2);
  EXPECT_GT(general[0] + 3 * general[1], 2);  // the clock went round at least once
  ResetVariableStore();
  RunPrecompiled(clock, 60 * 7 + 30);
  EXPECT_EQ(Vars(2), general);
}

// An endless loop stops at the frame's command limit after as many commands either way
// (other interpreters ran most of the frame's commands before it).
TEST_F(SpeedupTest, AFrameOfAnEndlessLoopRunsAsManyCommandsEitherWay) {
  const EventCommandList loop =
      Commands().Add({170}).Add({121, V(0), 1, 0, VarFlags(1, 0)}, 1).Add({498}).List();
  // The frame's command count starts 10001 below the limit. The loop stops once the count reaches
  // the limit, so V0 ends below 10001 and must match in the precompiled run.
  RunGeneral(loop, 1, kFrameCommandLimit - 10001);
  const int32_t general = Get(V(0));
  EXPECT_GT(general, 3000);
  EXPECT_LT(general, 10001);
  ResetVariableStore();
  RunPrecompiled(loop, 1, kFrameCommandLimit - 10001);
  EXPECT_EQ(Get(V(0)), general);
}

TEST_F(SpeedupTest, AValueWatchTextInTestPlayLeavesEveryListAsItWas) {
  // A value watch note in any common event, during test play, makes the pass leave every list as
  // it was. It also keeps the same storage, so nothing is reallocated.
  TestPlayFlag = 1;
  SetCommon(1, Commands().Add({103}).Add({103}).Add({121, V(0), 1, 0, VarFlags(1, 0)}).List());
  SetCommon(5, Commands().Add({106}, 0, {"ValWatch: 2000000"}).List());
  const EventCommandList before = GameCommonEvents.events[1].commands;
  const EventCommand* storage = GameCommonEvents.events[1].commands.data();
  PrecompileCommonEvents();
  EXPECT_EQ(GameCommonEvents.events[1].commands, before);
  EXPECT_EQ(GameCommonEvents.events[1].commands.data(), storage);
  // Resets the flag for the tests that follow.
  TestPlayFlag = 0;
}

// The reload after a reset or a loaded save: the common events come again from the file,
// rewritten, with their indexes rebuilt; without the file the old lists stay, rewritten.
TEST_F(SpeedupTest, TheReloadReadsTheCommonEventsAgainAndRunsThePass) {
  // The file holds three events, and event 2 adds 1 to 2000001. The name "imported" and the file
  // index entry exist only in memory, so the reload must drop them.
  LiveVariables.variableSets[0].resize(8);
  CommonEventList file;
  file.SetCount(3);
  file.events[2].name = "counter";
  file.events[2].commands = Commands().Add({121, 2000001, 1, 0, VarFlags(1, 0)}).List();
  const std::filesystem::path path = BasicDataPath("CommonEvent.dat");
  std::filesystem::create_directories(path.parent_path());
  const std::vector<uint8_t> bytes = WriteCommonEventData(file, true);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  GameCommonEvents.events[7].name = "imported";
  RebuildCommonEventIndexes();
  CommonFileIndex["extra.common"] = 7;

  ReloadCommonEvents();
  ASSERT_EQ(GameCommonEvents.Size(), 3u);
  // The reloaded list was passed, so its command has the fast form 210010.
  EXPECT_EQ(GameCommonEvents.events[2].commands[0].args[0], 210010);
  EXPECT_EQ(CommonEventNameIndex.count("imported"), 0u);
  EXPECT_EQ(CommonEventNameIndex.at("counter"), 2);
  EXPECT_TRUE(CommonFileIndex.empty());
  Game_EventInterpreter in;
  in.StartCommonEvent(2, -1, -1);
  Drive(in, 5);
  EXPECT_EQ(Get(2000001), 1);
  EXPECT_TRUE(LastErrorText.empty());

  // Without the file, the reload keeps the three lists already passed and sets an error text
  // naming the file.
  std::filesystem::remove(path);
  ReloadCommonEvents();
  ASSERT_EQ(GameCommonEvents.Size(), 3u);
  EXPECT_EQ(GameCommonEvents.events[2].commands[0].args[0], 210010);
  EXPECT_NE(LastErrorText.find("CommonEvent.dat"), std::string::npos);
}

}  // namespace

// The decoded general forms of the string set, the condition on numbers with its case
// markers, and the database and XY-array cell commands: every list runs as a map event's
// page through its handlers alone (the reference) and with the decoded forms, and as a
// common event after the speed-up pass; the variables, texts, database and XY cells, branch
// results, commands per frame and reports agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/variable_id.h"
#include "gamedata/xy_array.h"
#include "interpreter/command_families.h"
#include "map/game_map.h"
#include "script_fixture.h"

namespace {

using testsupport::Commands;

constexpr int32_t N(int n) { return VariableSetId<int32_t>(0, n); }
constexpr int32_t S(int n) { return 3000000 + n; }
constexpr int32_t kRawTextMode = 9000150;  // system variable 150
constexpr int kNormals = 40;               // N(kNormals) is missing
constexpr int kTexts = 6;                  // S(kTexts) is not grown yet
constexpr int kDbType = 1;                 // user database: an integer and a text field
constexpr int kDbRows = 5;
constexpr int kXy = 1;                     // XY array 1: 4 rows of 2 cells
constexpr int32_t kDbRead = (2 << 8) | (1 << 12);    // user database, cell into variable
constexpr int32_t kDbWrite = (2 << 8);               // user database, variable into cell
constexpr int32_t kXyRead = (1 << 12);
constexpr int32_t Op(int op) { return op << 4; }
constexpr int32_t kRight = 0x10;  // the condition's right operand is a literal

struct Outcome {
  std::vector<int32_t> normals;
  std::vector<std::string> texts;
  std::vector<int32_t> unexpanded;  // the texts marked as stored unexpanded
  std::vector<int32_t> database;  // type 1's integer field, row by row
  std::map<int32_t, XYArray> xy;
  std::vector<int32_t> branchResults;
  int32_t mapOverride = 0;
  std::vector<int> commandsPerFrame;
  std::vector<std::string> reports;
  bool operator==(const Outcome&) const = default;
};
void PrintTo(const Outcome& o, std::ostream* out) {
  *out << "normals " << testing::PrintToString(o.normals) << "\n texts " << testing::PrintToString(o.texts)
       << "\n unexpanded " << testing::PrintToString(o.unexpanded)
       << "\n database " << testing::PrintToString(o.database) << "\n xy " << testing::PrintToString(o.xy)
       << "\n branch results " << testing::PrintToString(o.branchResults) << ", map override " << o.mapOverride
       << "\n commands per frame " << testing::PrintToString(o.commandsPerFrame) << "\n reports "
       << testing::PrintToString(o.reports);
}

struct Case {
  const char* name;
  EventCommandList list;
  std::vector<std::pair<int, int32_t>> preset;  // normal variables set before the run
  int version = 350;
  // The common event's own reports name it where a page's name the page; only their
  // number is compared then. False where the pass's forms differ on purpose.
  bool sameAfterThePass = true;
};

class DecodedTextAndCellsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterFlowCommands();
    RegisterStringCommands();
    RegisterDatabaseCommands();
    RegisterXyArrayCommands();
  }
  void TearDown() override {
    UseDecodedGeneralForms(true);
    ScriptTest::TearDown();
  }
  void FreshWorld(const Case& c) {
    GameDataVersion = c.version;
    GameMap.mapId = 4;  // a page's reads of texts leave the store's map override at 4
    ResetVariableStore();
    LiveVariables.variableSets[0].assign(kNormals, 0);
    for (const auto& [n, v] : c.preset) LiveVariables.variableSets[0][static_cast<size_t>(n)] = v;
    LiveVariables.stringVariables.assign(kTexts, "old text");
    UserDatabase.SetTypeCount(0);
    UserDatabase.SetTypeCount(kDbType + 1);
    UserDatabase.AppendFields(kDbType, {1, 2}, 2, {-7, 0});
    UserDatabase.SetDataCount(kDbType, kDbRows);
    for (int d = 0; d < kDbRows; ++d) UserDatabase.WriteInt(kDbType, d, 0, 10 * d + 1);
    LiveXYArrays.Clear();
    LiveXYArrays.byNumber[kXy] = XYArray(4, std::vector<int32_t>{5, 6});
    testsupport::RecordedReports().clear();
  }
  // commandsBefore: what other interpreters ran earlier in each frame.
  static Outcome Collect(Game_EventInterpreter& in, int frames, int commandsBefore = 0) {
    Outcome r;
    for (int f = 0; f < frames && in.Running(); ++f) {
      CommandsThisFrame = commandsBefore;
      in.Run();
      r.commandsPerFrame.push_back(CommandsThisFrame);
    }
    r.normals = LiveVariables.variableSets[0];
    r.texts = LiveVariables.stringVariables;
    for (const auto& [id, mark] : LiveVariables.unexpandedStrings) r.unexpanded.push_back(id);
    std::sort(r.unexpanded.begin(), r.unexpanded.end());
    for (int d = 0; d < UserDatabase.DataCount(kDbType); ++d) r.database.push_back(UserDatabase.ReadInt(kDbType, d, 0));
    r.xy.insert(LiveXYArrays.byNumber.begin(), LiveXYArrays.byNumber.end());
    const BranchResults& branches = in.branchResults;
    for (size_t level = 0; level < kBranchLevels; ++level) r.branchResults.push_back(branches[level]);
    r.mapOverride = LiveVariables.mapOverride;
    r.reports = testsupport::RecordedReports();
    return r;
  }
  Outcome AsMapPage(const Case& c, bool decoded, int frames = 4, int commandsBefore = 0) {
    FreshWorld(c);
    UseDecodedGeneralForms(decoded);
    Game_EventInterpreter in;
    in.Start(c.list, 3, -1, 3, 0);
    Outcome r = Collect(in, frames, commandsBefore);
    UseDecodedGeneralForms(true);
    return r;
  }
  Outcome AsPrecompiledCommonEvent(const Case& c) {
    FreshWorld(c);
    SetCommon(7, c.list);
    PrecompileCommonEvents();
    Game_EventInterpreter in;
    in.StartCommonEvent(7, -1, -1);
    return Collect(in, 4);
  }
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  const std::vector<std::pair<int, int32_t>> values{{1, 17}, {2, -5}, {3, 3}, {4, 2000000000}, {7, S(2)}};
  cases.push_back({"string sets",
                   Commands()
                       .Add({112, 1, S(3)}, 0, {"old text"})  // leaves the map override set
                       .Add({122, S(1), 0, 0}, 0, {"HP \\v[1]/\\v[4]"})
                       .Add({122, S(2), 0, 0}, 0, {""})
                       .Add({122, S(3), 0, 0}, 0, {"plain"})
                       .Add({122, S(4), 0, 0}, 0, {"\\v[2]\\v[3]x\\v[0000002]"})
                       .Add({122, S(5), 0, 0}, 0, {"あ\\v[1]い"})
                       .Add({122, S(0), 0x3000, 0}, 0, {"\\v[39]"})  // the keyboard's options
                       .List(),
                   values});
  cases.push_back({"string sets the handler takes",
                   Commands()
                       .Add({122, S(1), 0, 0}, 0, {"\\v[40]"})          // a missing cell
                       .Add({122, S(kTexts + 2), 0, 0}, 0, {"\\v[1]"})  // the texts grow
                       .Add({122, N(6), 0, 0}, 0, {"\\v[1]9"})          // a number's cell
                       .Add({122, N(7), 0x10, 0}, 0, {"\\v[3]"})        // named by N(7): S(2)
                       .Add({122, 1600005, 0, 0}, 0, {"\\v[3]"})        // a common self text
                       .Add({122, S(3), 0x100, 0}, 0, {"\\v[3]"})       // an append
                       .Add({122, S(4), 0, 0}, 0, {"a<\\v[3]"})
                       .Add({122, S(5), 0, 0}, 0, {"\\v[x]\\s[1]"})
                       .Add({122, S(0), 0, 0}, 0, {"\xe3\r\x81\\v[1]"})  // a return among a character's bytes
                       .List(),
                   values});
  cases.push_back({"string sets in old game data", Commands().Add({122, S(1), 0, 0}, 0, {"\\v[1]/\\v[2]"}).List(), values,
                   300});
  cases.push_back({"string sets in raw-text mode and after it",
                   Commands()
                       .Add({121, kRawTextMode, 1, 0, VarFlags(0, 0)})
                       .Add({122, S(1), 0, 0}, 0, {"\\v[1]"})  // stored unexpanded, marked
                       .Add({121, kRawTextMode, 0, 0, VarFlags(0, 0)})
                       .Add({122, S(2), 0, 0}, 0, {"\\v[1]"})
                       .Add({122, S(1), 0, 0}, 0, {"\\v[3]"})  // the mark goes
                       .Add({122, S(2), 0, 0}, 0, {"\\v[2]"})
                       .List(),
                   values});
  {
    // Each comparison on a literal and on a variable, with the case it enters.
    Commands c;
    for (int op = 0; op <= 7; ++op) {
      c.Add({111, 1, N(1), 17, kRight | op});
      c.Add({401, 1}, 0);
      c.Add({121, N(10 + op), 1, 0, VarFlags(1, 0)}, 1);
      c.Add({420, 0}, 0);
      c.Add({121, N(20 + op), 1, 0, VarFlags(1, 0)}, 1);
      c.Add({499}, 0);
      c.Add({111, 1, N(3), N(1), op});
      c.Add({401, 1}, 0);
      c.Add({121, N(10 + op), 2, 0, VarFlags(1, 0)}, 1);
      c.Add({499}, 0);
    }
    cases.push_back({"conditions of each comparison", c.List(), {{1, 17}, {3, 1}}});
  }
  cases.push_back({"conditions of several cases, nested",
                   Commands()
                       .Add({111, 3, N(1), 20, kRight | 1, N(2), 0, kRight | 4, N(3), N(1), 3})
                       .Add({401, 1}, 0)
                       .Add({121, N(10), 1, 0, VarFlags(0, 0)}, 1)
                       .Add({401, 2}, 0)
                       .Add({121, N(11), 1, 0, VarFlags(0, 0)}, 1)
                       .Add({111, 2, N(2), -5, kRight | 2, N(1), 0, kRight | 0}, 1)
                       .Add({401, 2}, 1)
                       .Add({121, N(12), 1, 0, VarFlags(0, 0)}, 2)
                       .Add({402, 0}, 1)
                       .Add({121, N(13), 1, 0, VarFlags(0, 0)}, 2)
                       .Add({499}, 1)
                       .Add({401, 3}, 0)
                       .Add({121, N(14), 1, 0, VarFlags(0, 0)}, 1)
                       .Add({421, 0}, 0)
                       .Add({121, N(15), 1, 0, VarFlags(0, 0)}, 1)
                       .Add({499}, 0)
                       .Add({111, 0})  // no condition: result 0
                       .Add({420, 0}, 0)
                       .Add({121, N(16), 1, 0, VarFlags(0, 0)}, 1)
                       .Add({499}, 0)
                       .Add({111, 1, N(1), 0, kRight | 0})
                       .Add({401, 1}, 0)  // the last marker: no end below
                       .Add({121, N(17), 1, 0, VarFlags(0, 0)}, 1)
                       .List(),
                   values});
  cases.push_back({"conditions the handler takes",
                   Commands()
                       .Add({111, 1, N(40), 0, kRight | 2})  // a missing cell
                       .Add({401, 1}, 0)
                       .Add({121, N(10), 1, 0, VarFlags(0, 0)}, 1)
                       .Add({499}, 0)
                       .Add({111, 1, 5, N(1), 0})  // a literal on the left
                       .Add({401, 1}, 0)
                       .Add({121, N(11), 1, 0, VarFlags(0, 0)}, 1)
                       .Add({499}, 0)
                       .Add({111, 5, N(1), 0, kRight | 2, N(1), 0, kRight | 2, N(1), 0, kRight | 2, N(1), 0,
                             kRight | 2, N(1), 17, kRight | 2})  // five conditions
                       .Add({401, 5}, 0)
                       .Add({121, N(12), 1, 0, VarFlags(0, 0)}, 1)
                       .Add({499}, 0)
                       .Add({111, 2, N(1), 17, kRight | 2})  // cut short
                       .Add({401, 1}, 0)
                       .Add({121, N(13), 1, 0, VarFlags(0, 0)}, 1)
                       .Add({499}, 0)
                       .List(),
                   values});
  cases.push_back({"database cells",
                   Commands()
                       .Add({250, kDbType, N(3), 0, kDbRead, N(10)})              // row 3
                       .Add({250, kDbType, 4, 0, kDbRead | Op(1), N(11)})           // += row 4
                       .Add({250, kDbType, N(1), 0, kDbRead, N(12)})              // row 17: missing
                       .Add({250, kDbType, N(2), 0, kDbRead, N(13)})              // row -5: reported
                       .Add({250, 5, 0, 0, kDbRead, N(14)})                        // a missing type
                       .Add({250, kDbType, 1, 1, kDbRead, N(15)})                  // the text field
                       .Add({250, kDbType, 2, 0, kDbWrite | Op(2), N(1)})          // -= 17
                       .Add({250, kDbType, 7, 0, kDbWrite, N(3)})                  // the type grows
                       .Add({250, kDbType, 20000, 0, kDbWrite, 1})                 // beyond the bounds
                       .Add({250, kDbType, N(40), 0, kDbRead, N(16)})             // a missing cell
                       .List(),
                   values});
  cases.push_back({"XY-array cells",
                   Commands()
                       .Add({255, kXy, N(3), 1, Op(1), N(1)})      // += 17 at [3][1]
                       .Add({255, kXy, 1, 0, kXyRead, N(10)})      // [1][0]
                       .Add({255, kXy, 2, 5, 0, 9})                // the row grows to 6 cells
                       .Add({255, kXy, 7, 0, Op(3), 4})            // past the rows
                       .Add({255, kXy, 10000, 0, 0, 1})            // beyond the limits
                       .Add({255, kXy, N(2), 0, kXyRead, N(11)})  // row -5
                       .Add({255, 9, 0, 0, kXyRead, N(12)})        // a missing array
                       .Add({255, 8, 1, 1, Op(4), 3})              // a missing array written
                       .Add({255, kXy, 0, 0, kXyRead, N(40)})      // a missing target
                       .List(),
                   values});
  // A page's read of a text leaves the store's map override set; each form after it uses
  // it up as its handler's reads do.
  for (const EventCommand& form : Commands()
                                      .Add({122, S(1), 0, 0}, 0, {"\\v[1]"})
                                      .Add({111, 1, N(1), 3, kRight | 1})
                                      .Add({250, kDbType, N(3), 0, kDbRead, N(10)})
                                      .Add({255, kXy, N(3), 1, Op(1), N(1)})
                                      .List()) {
    if (form.args[0] == kEndOfListCode) break;
    EventCommandList list = Commands().Add({112, 1, S(3)}, 0, {"old text"}).List();
    list.insert(list.end() - 1, form);
    cases.push_back({"the map override after a form", list, values});
  }
  return cases;
}

TEST_F(DecodedTextAndCellsTest, MapPagesRunAsTheirHandlersRunThem) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Outcome reference = AsMapPage(c, false);
    EXPECT_EQ(AsMapPage(c, true), reference);
    if (c.sameAfterThePass) {
      const Outcome spedUp = AsPrecompiledCommonEvent(c);
      EXPECT_EQ(spedUp.normals, reference.normals);
      EXPECT_EQ(spedUp.texts, reference.texts);
      EXPECT_EQ(spedUp.database, reference.database);
      EXPECT_EQ(spedUp.xy, reference.xy);
      EXPECT_EQ(spedUp.reports.size(), reference.reports.size());
    }
  }
}

TEST_F(DecodedTextAndCellsTest, TestPlayRunsTheHandlers) {
  TestPlayFlag = 1;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AsMapPage(c, true), AsMapPage(c, false));
  }
  TestPlayFlag = 0;
}

// An endless loop of string sets: the frame's command limit falls where the handler's
// return to the run loop would put it, whichever line of the round meets it. Other
// interpreters ran most of the frame's commands before it.
TEST_F(DecodedTextAndCellsTest, TheFrameLimitFallsAsWithTheHandler) {
  for (int padding = 0; padding < 3; ++padding) {
    SCOPED_TRACE(padding);
    Commands c;
    c.Add({170});
    for (int k = 0; k < padding; ++k) c.Add({121, N(2), 1, 0, VarFlags(1, 0)}, 1);
    c.Add({122, S(1), 0, 0}, 1, {"\\v[1]"}).Add({121, N(1), 1, 0, VarFlags(1, 0)}, 1).Add({498}, 0);
    Case run{"", c.List(), {}};
    EXPECT_EQ(AsMapPage(run, true, 1, kFrameCommandLimit - 10000), AsMapPage(run, false, 1, kFrameCommandLimit - 10000));
  }
}

// A list edited between two runs of the same interpreter (a wait between them), the edit
// announced to the hot loop: the second run performs the list as it is then, line by line.
TEST_F(DecodedTextAndCellsTest, AListEditedBetweenRunsRunsAsEdited) {
  for (const bool decoded : {false, true}) {
    SCOPED_TRACE(decoded ? "decoded" : "handlers");
    const Case base{"", {}, {{1, 17}, {3, 3}}};
    FreshWorld(base);
    UseDecodedGeneralForms(decoded);
    EventCommandList list = Commands()
                                .Add({179, 2})
                                .Add({122, S(1), 0, 0}, 1, {"a\\v[1]"})
                                .Add({111, 1, N(3), 3, kRight | 2}, 1)
                                .Add({401, 1}, 1)
                                .Add({121, N(10), 1, 0, VarFlags(1, 0)}, 2)
                                .Add({499}, 1)
                                .Add({250, kDbType, N(3), 0, kDbRead, N(11)}, 1)
                                .Add({255, kXy, N(3), 0, Op(1), 1}, 1)
                                .Add({180, 1}, 1)
                                .Add({498}, 0)
                                .List();
    Game_EventInterpreter in;
    in.Start(list, 3, -1, 3, 0);
    CommandsThisFrame = 0;
    in.Run();
    EXPECT_EQ(Text(S(1)), "a17");
    // Other texts, operands and a branch that now fails; the wait still holds its place.
    list[1].strings[0] = "b\\v[3]";
    list[2].args = {111, 1, N(3), 4, kRight | 2};
    list[6].args = {250, kDbType, 1, 0, kDbRead, N(11)};
    list[7].args = {255, kXy, 0, 1, Op(1), 100};
    ForgetKeptDecodings();
    for (int f = 0; f < 4 && in.Running(); ++f) {
      CommandsThisFrame = 0;
      in.Run();
    }
    EXPECT_EQ(Text(S(1)), "b3");
    EXPECT_EQ(Get(N(10)), 1);
    EXPECT_EQ(Get(N(11)), 11);
    EXPECT_EQ(LiveXYArrays.byNumber[kXy][3][0], 6);
    EXPECT_EQ(LiveXYArrays.byNumber[kXy][0][1], 106);
    UseDecodedGeneralForms(true);
  }
}

}  // namespace

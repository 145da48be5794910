// A loop of mixed commands (arithmetic, a two-way condition, a string set with variable
// codes, a database read, an XY-array add, a common-event call with arguments and a
// return value) ends with the same cells on a map page, as a sped-up common event and as
// the same steps written out in plain code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/database.h"
#include "gamedata/xy_array.h"
#include "interpreter/command_families.h"
#include "script_fixture.h"

namespace {

constexpr int32_t N(int n) { return 2000000 + n; }  // normal variable n
constexpr int32_t kText1 = 3000001;
constexpr int32_t kCommonSelf = 1600000;
constexpr int kLoopEvent = 1;
constexpr int kCallee = 2;
constexpr int kDbType = 1;
constexpr int kXyArray = 1;
constexpr int kRows = 7;
constexpr int kPasses = 60;

using testsupport::Cmd;

EventCommandList MixedLoop() {
  return {
      Cmd({179, kPasses}),
      Cmd({121, N(2), N(1), 3, VarFlags(0, 2)}, 1),  // V2 = V1 * 3
      Cmd({121, N(3), N(2), 7, VarFlags(0, 4)}, 1),  // V3 = V2 mod 7
      Cmd({121, N(4), N(3), 0, VarFlags(1, 0)}, 1),  // V4 += V3
      Cmd({111, 1, N(3), 4, 0x10 | 1}, 1),           // V3 >= 4
      Cmd({401, 1}, 1),
      Cmd({121, N(5), 1, 0, VarFlags(1, 0)}, 2),
      Cmd({420, 0}, 1),
      Cmd({121, N(5), 1, 0, VarFlags(2, 0)}, 2),
      Cmd({499}, 1),
      Cmd({122, kText1, 0, 0}, 1, {"HP \\v[1]/\\v[4]"}),
      Cmd({250, kDbType, N(3), 0, (2 << 8) | (1 << 12), N(6)}, 1),  // V6 = UDB[1][V3][0]
      Cmd({255, kXyArray, N(3), 0, (3 << 8) | (1 << 4), N(1)}, 1),  // XY[1][V3][0] += V1
      Cmd({210, 500000 + kCallee, 2 | (1 << 24), N(1), N(3), N(8)}, 1),  // V8 = call(V1, V3)
      Cmd({121, N(9), N(3), 4, VarFlags(0, 3)}, 1),  // V9 = V3 / 4 (no fast code)
      Cmd({121, N(1), 1, 0, VarFlags(1, 0)}, 1),     // V1 += 1
      Cmd({498}),
      Cmd({kEndOfListCode}),
  };
}

struct Cells {
  std::vector<int32_t> normals;
  std::vector<int32_t> xy;
  std::string text;
  bool operator==(const Cells&) const = default;
};

class MixedLoopTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterFlowCommands();
    RegisterCallCommands();
    RegisterStringCommands();
    RegisterDatabaseCommands();
    RegisterXyArrayCommands();
  }
  // The callee returns self 2 = self 0 * 2 + self 1.
  void FreshWorld() {
    ResetVariableStore();
    LiveVariables.variableSets[0].assign(10, 0);
    UserDatabase.SetTypeCount(0);
    UserDatabase.SetTypeCount(kDbType + 1);
    UserDatabase.AppendFields(kDbType, {1}, 1, {0});
    UserDatabase.SetDataCount(kDbType, kRows);
    for (int d = 0; d < kRows; ++d) UserDatabase.WriteInt(kDbType, d, 0, 10 * d + 1);
    LiveXYArrays.Clear();
    LiveXYArrays.byNumber[kXyArray] = XYArray(kRows, std::vector<int32_t>(1, 0));
    SetCommon(kCallee,
              {Cmd({121, kCommonSelf + 2, kCommonSelf, 2, VarFlags(0, 2)}),
               Cmd({121, kCommonSelf + 2, kCommonSelf + 1, 0, VarFlags(1, 0)}), Cmd({kEndOfListCode})},
              0x20, 2);
    testsupport::RecordedReports().clear();
  }
  static Cells Collect() {
    Cells c;
    c.normals = LiveVariables.variableSets[0];
    for (const auto& row : LiveXYArrays.byNumber[kXyArray]) c.xy.push_back(row.at(0));
    c.text = LiveVariables.GetStringVariable(kText1);
    return c;
  }
  Cells OnAMapPage(const EventCommandList& list) {
    FreshWorld();
    PrecompileCommonEvents();
    Game_EventInterpreter in;
    in.Start(list, 3, -1, 3, 0);
    Drive(in, 10);
    EXPECT_FALSE(in.Running());
    return Collect();
  }
  Cells SpedUp(const EventCommandList& list) {
    FreshWorld();
    SetCommon(kLoopEvent, list);
    PrecompileCommonEvents();
    Game_EventInterpreter in;
    in.StartCommonEvent(kLoopEvent, -1, -1);
    Drive(in, 10);
    EXPECT_FALSE(in.Running());
    return Collect();
  }
};

// The loop's steps in plain code.
Cells Computed() {
  Cells c;
  std::vector<int32_t>& v = c.normals;
  v.assign(10, 0);
  c.xy.assign(kRows, 0);
  for (int pass = 0; pass < kPasses; ++pass) {
    v[2] = v[1] * 3;
    v[3] = v[2] % 7;
    v[4] += v[3];
    v[5] += v[3] >= 4 ? 1 : -1;
    c.text = "HP " + std::to_string(v[1]) + "/" + std::to_string(v[4]);
    v[6] = 10 * v[3] + 1;
    c.xy[static_cast<size_t>(v[3])] += v[1];
    v[8] = v[1] * 2 + v[3];
    v[9] = v[3] / 4;
    v[1] += 1;
  }
  return c;
}

TEST_F(MixedLoopTest, MapPageSpedUpAndPlainCodeEndAlike) {
  const EventCommandList list = MixedLoop();
  const Cells expected = Computed();
  const Cells onPage = OnAMapPage(list);
  EXPECT_EQ(onPage.normals, expected.normals);
  EXPECT_EQ(onPage.xy, expected.xy);
  EXPECT_EQ(onPage.text, expected.text);
  EXPECT_EQ(SpedUp(list), expected);
  EXPECT_TRUE(testsupport::RecordedReports().empty());
}

}  // namespace

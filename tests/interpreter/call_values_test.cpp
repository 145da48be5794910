// A common-event call copies its number arguments and its return value straight between
// plain cells; any other operand, and every value while one is watched, goes through the
// general variable functions. Both ways must leave the same cells and the same reports,
// whatever the callee does: wait, call on, recurse to the depth cap or end the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/scene_requests.h"
#include "gamedata/processing_location.h"
#include "interpreter/command_families.h"
#include "script_fixture.h"

namespace {

constexpr int32_t N(int n) { return 2000000 + n; }  // normal variable n
constexpr int32_t S(int n) { return 3000000 + n; }  // string variable n
constexpr int32_t kThisSelf = 1600000;              // the running common event's self 0
constexpr int32_t kThisMapSelf = 1100000;           // the running map event's self 0
constexpr int32_t kReturn = 1 << 24;
constexpr int kCallerCommon = 1;
constexpr int kMapEvent = 3;
constexpr int kCommonCount = 8;

using testsupport::Cmd;
EventCommand Call(int common, int32_t flags, IntList operands, StringList strings = {}) {
  IntList args{210, 500000 + common, flags};
  args.insert(args.end(), operands.begin(), operands.end());
  return Cmd(std::move(args), 0, std::move(strings));
}

struct CallCase {
  const char* what;
  EventCommandList caller;
  int frames;
};
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.what; }

struct Cells {
  std::vector<int32_t> normals;
  std::vector<std::vector<int32_t>> selves;
  std::vector<std::string> texts;
  std::vector<int32_t> mapSelves;
  size_t reports = 0;
  int scene = 0;
  bool operator==(const Cells&) const = default;
};

class CallValuesTest : public ScriptTest, public ::testing::WithParamInterface<CallCase> {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterFlowCommands();
    RegisterCallCommands();
    RegisterStringCommands();
  }
  void TearDown() override {
    ValWatchList.clear();
    ScriptTest::TearDown();
  }

  // The callees, by common event: 2 returns self 0 * 2 + self 1 (self 2); 3 returns its
  // string argument (self 5); 4 waits a frame, then returns self 0 + 1; 5 calls 2 with
  // (self 0, 3) and returns that + 1; 6 counts and calls itself with no end; 7 ends the game.
  void FreshWorld() {
    SceneRequests = {};
    SceneNumber = 1;
    ResetVariableStore();
    LiveVariables.variableSets[0].assign(20, 0);
    ::SetVariable(N(1), 21);
    ::SetVariable(N(2), -4);
    ::SetStringVariable(S(1), "from a variable");
    SetCommon(2,
              {Cmd({121, kThisSelf + 2, kThisSelf, 2, VarFlags(0, 2)}),
               Cmd({121, kThisSelf + 2, kThisSelf + 1, 0, VarFlags(1, 0)}), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(3, {Cmd({kEndOfListCode})}, 0x20, 5);
    SetCommon(4,
              {Cmd({180, 1}), Cmd({121, kThisSelf + 2, kThisSelf, 1, VarFlags(0, 0)}), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(5,
              {Call(2, 2 | kReturn, {kThisSelf, 3, kThisSelf + 3}),
               Cmd({121, kThisSelf + 2, kThisSelf + 3, 1, VarFlags(0, 0)}), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(6, {Cmd({121, N(9), 1, 0, VarFlags(1, 0)}), Call(6, 1 | kReturn, {N(9), N(10)}), Cmd({kEndOfListCode})},
              0x20, 0);
    SetCommon(7, {Cmd({175}), Cmd({kEndOfListCode})}, 0x20, 2);
    testsupport::RecordedReports().clear();
  }
  static Cells Collect() {
    Cells c;
    c.normals = LiveVariables.variableSets[0];
    for (int e = 0; e < kCommonCount; ++e) {
      std::vector<int32_t> row;
      for (int k = 0; k < 15; ++k)
        if (k < 5 || k > 9) row.push_back(LiveVariables.GetVariable(15000000 + e * 100 + k));
      c.selves.push_back(row);
      for (int k = 5; k < 10; ++k) c.texts.push_back(LiveVariables.GetStringVariable(15000000 + e * 100 + k));
    }
    for (int n = 1; n < 4; ++n) c.texts.push_back(LiveVariables.GetStringVariable(S(n)));
    for (int k = 0; k < 10; ++k) c.mapSelves.push_back(LiveVariables.GetVariable(1000000 + kMapEvent * 10 + k));
    c.reports = testsupport::RecordedReports().size();
    c.scene = SceneInEffect();
    return c;
  }
  // The caller's list on map event 3's page (false) or as sped-up common event 1 (true),
  // with values copied cell to cell (false) or all through the general functions (true).
  Cells Run(bool spedUp, bool general) {
    FreshWorld();
    if (general) ValWatchList[N(19)] = 1;  // a watched value elsewhere: nothing goes around the store
    GameMap.mapId = 1;
    SetCommon(kCallerCommon, GetParam().caller);
    PrecompileCommonEvents();
    Game_EventInterpreter in;
    callerPage_ = GetParam().caller;
    if (spedUp) in.StartCommonEvent(kCallerCommon, -1, -1);
    else in.Start(callerPage_, kMapEvent, -1, kMapEvent, 0);
    Drive(in, GetParam().frames);
    ValWatchList.clear();
    return Collect();
  }

 private:
  EventCommandList callerPage_;
};

TEST_P(CallValuesTest, CellToCellAndGeneralCopiesLeaveTheSameCells) {
  for (bool spedUp : {false, true}) {
    const Cells general = Run(spedUp, true);
    const Cells direct = Run(spedUp, false);
    EXPECT_EQ(direct, general) << (spedUp ? "as a common event" : "on a map page");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CallValuesTest,
    ::testing::Values(
        CallCase{"numbers: a literal and a variable, returned to a variable",
                 {Call(2, 2 | kReturn, {5, N(1), N(7)}), Cmd({kEndOfListCode})}, 2},
        CallCase{"the caller's own self variables as argument and return target",
                 {Cmd({121, kThisSelf + 1, 8, 0, VarFlags(0, 0)}), Call(2, 2 | kReturn, {kThisSelf + 1, N(2), kThisSelf + 4}),
                  Cmd({kEndOfListCode})},
                 2},
        CallCase{"returned to the running map event's self variable",
                 {Call(2, 2 | kReturn, {N(1), 1, kThisMapSelf + 4}), Cmd({kEndOfListCode})}, 2},
        CallCase{"returned to a variable that does not exist",
                 {Call(2, 2 | kReturn, {N(1), 1, N(99999)}), Cmd({kEndOfListCode})}, 2},
        CallCase{"seven numbers: two land in the text self variables",
                 {Call(2, 7 | kReturn, {1, 2, 3, 4, 5, 6, 7, N(7)}), Cmd({kEndOfListCode})}, 2},
        CallCase{"a literal string with a code and a string variable, a string returned",
                 {Call(3, 2 << 4 | 1 << 12 | kReturn, {0, S(1), S(2)}, {"", "V1 is \\v[1]"}),
                  Call(3, 1 << 4 | kReturn, {S(1), S(3)}), Cmd({kEndOfListCode})},
                 2},
        CallCase{"a callee that waits a frame",
                 {Call(4, 1 | kReturn, {N(1), N(7)}), Cmd({121, N(8), N(7), 0, VarFlags(0, 0)}), Cmd({kEndOfListCode})}, 4},
        CallCase{"a callee that calls another", {Call(5, 1 | kReturn, {N(2), N(7)}), Cmd({kEndOfListCode})}, 2},
        CallCase{"recursion to the depth cap", {Call(6, 1 | kReturn, {N(1), N(7)}), Cmd({kEndOfListCode})}, 2},
        CallCase{"a callee that ends the game",
                 {Call(7, 1 | kReturn, {N(1), N(7)}), Cmd({121, N(8), 1, 0, VarFlags(0, 0)}), Cmd({kEndOfListCode})}, 2}));

// A called event runs its leading arithmetic forms one by one and ends at its end code on
// its own; from any other command on the dispatch loop takes over. The same list run at the
// top and run as a callee leaves the same cells and reports.
struct CalleeCase {
  const char* what;
  EventCommandList callee;
  int frames;
};
void PrintTo(const CalleeCase& c, std::ostream* os) { *os << c.what; }

class CalleeRunTest : public ScriptTest, public ::testing::WithParamInterface<CalleeCase> {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterFlowCommands();
    RegisterCallCommands();
  }
  struct Outcome {
    std::vector<int32_t> normals;
    std::vector<int32_t> selves;
    size_t reports = 0;
    bool operator==(const Outcome&) const = default;
  };
  // Common event 2's list run by itself (false) or called by common event 1 (true).
  Outcome Run(bool called) {
    ResetVariableStore();
    LiveVariables.variableSets[0].assign(20, 0);
    ::SetVariable(N(1), 6);
    testsupport::RecordedReports().clear();
    SetCommon(2, GetParam().callee);
    SetCommon(1, {Call(2, 0, {}), Cmd({121, N(15), 1, 0, VarFlags(1, 0)}), Cmd({kEndOfListCode})});
    PrecompileCommonEvents();
    Game_EventInterpreter in;
    in.StartCommonEvent(called ? 1 : 2, -1, -1);
    Drive(in, GetParam().frames);
    EXPECT_FALSE(in.Running()) << GetParam().what;
    if (called) {
      EXPECT_EQ(::GetVariable(N(15)), 1) << "the caller went on";
    }
    ::SetVariable(N(15), 0);
    Outcome o;
    o.normals = LiveVariables.variableSets[0];
    for (int k = 0; k < 15; ++k)
      if (k < 5 || k > 9) o.selves.push_back(::GetVariable(15000200 + k));
    o.reports = testsupport::RecordedReports().size();
    return o;
  }
};

TEST_P(CalleeRunTest, RunsAsItRunsAtTheTop) { EXPECT_EQ(Run(true), Run(false)); }

INSTANTIATE_TEST_SUITE_P(
    Callees, CalleeRunTest,
    ::testing::Values(
        CalleeCase{"arithmetic to the end",
                   {Cmd({121, kThisSelf + 1, N(1), 3, VarFlags(0, 2)}), Cmd({121, N(2), kThisSelf + 1, 5, VarFlags(0, 1)}),
                    Cmd({121, N(3), N(2), N(1), VarFlags(1, 0)}), Cmd({kEndOfListCode})},
                   2},
        CalleeCase{"arithmetic, then a loop",
                   {Cmd({121, N(2), N(1), 1, VarFlags(0, 0)}), Cmd({179, 3}), Cmd({121, N(3), N(2), 0, VarFlags(1, 0)}, 1),
                    Cmd({498}), Cmd({121, N(4), N(3), 2, VarFlags(0, 2)}), Cmd({kEndOfListCode})},
                   2},
        CalleeCase{"a target that does not exist: the general command reports",
                   {Cmd({121, N(2), 7, 0, VarFlags(0, 0)}), Cmd({121, N(99999), N(2), 1, VarFlags(0, 0)}),
                    Cmd({121, N(3), N(2), 1, VarFlags(0, 0)}), Cmd({kEndOfListCode})},
                   2},
        CalleeCase{"arithmetic around a wait",
                   {Cmd({121, N(2), N(1), 1, VarFlags(0, 0)}), Cmd({180, 2}), Cmd({121, N(3), N(2), 1, VarFlags(0, 0)}),
                    Cmd({kEndOfListCode})},
                   5},
        CalleeCase{"no end code: the list runs out",
                   {Cmd({121, N(2), N(1), 4, VarFlags(0, 2)}), Cmd({121, N(3), N(2), 1, VarFlags(0, 1)})}, 2}));

}  // namespace

// The decoded general forms (plain variable commands, loop ends, commands that do nothing)
// that map-event pages and other lists the pass leaves alone run through: every list runs
// as a map event's page through its handlers alone (the reference), as a page with the
// decoded forms, and as a common event after the speed-up pass, frame by frame; the
// variables, the commands counted in each frame and the reports agree.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

#include "gamedata/random.h"
#include "gamedata/variable_id.h"
#include "script_fixture.h"

namespace {

using testsupport::Commands;

// Entry n of the normal variables.
constexpr int32_t N(int n) { return VariableSetId<int32_t>(0, n); }
constexpr int kNormals = 40;  // the normal variables the store holds; N(kNormals) is missing

struct Outcome {
  std::vector<int32_t> normals;
  std::vector<int> commandsPerFrame;
  size_t reports = 0;
  bool operator==(const Outcome&) const = default;
};
void PrintTo(const Outcome& o, std::ostream* out) {
  *out << "normals " << testing::PrintToString(o.normals) << ", commands per frame "
       << testing::PrintToString(o.commandsPerFrame) << ", " << o.reports << " reports";
}

class DecodedFormsTest : public ScriptTest {
 protected:
  void TearDown() override {
    UseDecodedGeneralForms(true);
    ScriptTest::TearDown();
  }
  void FreshStore(const std::vector<std::pair<int, int32_t>>& preset) {
    ResetVariableStore();
    LiveVariables.variableSets[0].assign(kNormals, 0);
    for (const auto& [n, v] : preset) LiveVariables.variableSets[0][static_cast<size_t>(n)] = v;
    testsupport::RecordedReports().clear();
    Random(2, 12345);  // the random operator draws the same numbers every run
  }
  // commandsBefore: what other interpreters ran earlier in each frame, so that a case meets
  // the frame's command limit after a few thousand of its own commands.
  Outcome Collect(Game_EventInterpreter& in, int maxFrames, int commandsBefore) {
    Outcome r;
    for (int f = 0; f < maxFrames && in.Running(); ++f) {
      CommandsThisFrame = commandsBefore;
      in.Run();
      r.commandsPerFrame.push_back(CommandsThisFrame);
    }
    r.normals = LiveVariables.variableSets[0];
    r.reports = testsupport::RecordedReports().size();
    return r;
  }
  // The list as map event 3's page, with the decoded forms or through the handlers alone.
  Outcome AsMapPage(const EventCommandList& list, const std::vector<std::pair<int, int32_t>>& preset, bool decoded,
                int maxFrames, int commandsBefore = 0) {
    FreshStore(preset);
    UseDecodedGeneralForms(decoded);
    Game_EventInterpreter in;
    in.Start(list, 3, -1, 3, 0);
    Outcome r = Collect(in, maxFrames, commandsBefore);
    UseDecodedGeneralForms(true);
    return r;
  }
  Outcome AsPrecompiledCommonEvent(const EventCommandList& list, const std::vector<std::pair<int, int32_t>>& preset,
                               int maxFrames, int commandsBefore = 0) {
    FreshStore(preset);
    SetCommon(7, list);
    PrecompileCommonEvents();
    Game_EventInterpreter in;
    in.StartCommonEvent(7, -1, -1);
    return Collect(in, maxFrames, commandsBefore);
  }
};

struct Case {
  const char* name;
  EventCommandList list;
  std::vector<std::pair<int, int32_t>> preset;  // normal variables set before the run
  int frames = 4;
  // The fast forms wrap where the general forms limit: the pass's run is compared only
  // when no value reaches the limits.
  bool sameAfterThePass = true;
  int commandsBefore = 0;  // commands other interpreters ran earlier in each frame
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  {
    // Every operator pair on cells and literals, with a literal mark on a large number.
    Commands c;
    int n = 3;
    for (int a = 0; a <= 12 && n < kNormals - 1; ++a)
      for (int o : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        if (n >= kNormals - 1) break;
        c.Add({121, N(n), N(1), N(2), VarFlags(a, o)});
        ++n;
      }
    c.Add({121, N(kNormals - 1), 5000000, 3, VarFlags(0, 0, kLitAB)});
    cases.push_back({"operators", c.List(), {{1, 17}, {2, 5}}, 4, false});
  }
  cases.push_back({"limits",
                   Commands()
                       .Add({121, N(3), N(1), N(1), VarFlags(0, 0)})   // 2e9 + 2e9 stops at the limit
                       .Add({121, N(4), N(2), N(1), VarFlags(0, 1)})   // -2e9 - 2e9
                       .Add({121, N(1), N(1), 0, VarFlags(1, 0)})      // += itself
                       .Add({121, N(5), N(1), N(2), VarFlags(0, 2)})   // products limit too
                       .Add({121, N(6), 7, 0, VarFlags(4, 0, kLitAB)})  // division by 0 counts as 1
                       .List(),
                   {{1, 2000000000}, {2, -2000000000}, {6, 9}},
                   4,
                   false});
  cases.push_back({"missing cells and other operands take the handler",
                   Commands()
                       .Add({121, N(kNormals), 1, 0, VarFlags(0, 0)})
                       .Add({121, N(1), N(kNormals + 5), 2, VarFlags(0, 0)})
                       .Add({121, N(2), 4, 0, VarFlags(0, 0, 0x10)})      // indirect target: N(4)
                       .Add({121, N(3), N(2), 0, VarFlags(0, 0, 0x20)})    // indirect operand
                       .Add({121, N(5), 3, 0, VarFlags(0, 0, 0x10000)})    // a run of targets
                       .List(),
                   {{2, static_cast<int32_t>(N(4))}},
                   4,
                   true});
  cases.push_back({"nested loops, breaks, continues and conditions",
                   Commands()
                       .Add({179, 6})
                       .Add({121, N(0), 1, 0, VarFlags(1, 0)}, 1)
                       .Add({111, 1, N(0), 3, 0x10 | 2}, 1)
                       .Add({401, 1}, 1)
                       .Add({176}, 2)
                       .Add({499}, 1)
                       .Add({179, 4}, 1)
                       .Add({121, N(1), N(0), 0, VarFlags(1, 0)}, 2)
                       .Add({498}, 1)
                       .Add({498}, 0)
                       .Add({170})
                       .Add({121, N(2), 3, 0, VarFlags(1, 0)}, 1)
                       .Add({111, 1, N(2), 30, 0x10 | 1}, 1)
                       .Add({401, 1}, 1)
                       .Add({171}, 2)
                       .Add({499}, 1)
                       .Add({498}, 0)
                       .Add({179, 0})
                       .Add({121, N(3), 1, 0, VarFlags(1, 0)}, 1)
                       .Add({498}, 0)
                       .List(),
                   {}});
  cases.push_back({"empty commands, labels and a jump back",
                   Commands()
                       .Add({0})
                       .Add({103})
                       .Add({103})
                       .Add({212}, 0, {"top"})
                       .Add({9999})
                       .Add({121, N(0), 1, 0, VarFlags(1, 0)})
                       .Add({179, 3})
                       .Add({121, N(1), 1, 0, VarFlags(1, 0)}, 1)
                       .Add({111, 1, N(0), 4, 0x10 | 4}, 1)
                       .Add({401, 1}, 1)
                       .Add({213}, 2, {"top"})
                       .Add({499}, 1)
                       .Add({498}, 0)
                       .List(),
                   {}});
  cases.push_back({"loop ends without their loop",
                   Commands()
                       .Add({121, N(0), 1, 0, VarFlags(1, 0)}, 1)
                       .Add({498}, 2)  // nothing above at its indent, no loop open
                       .Add({179, 2}, 0)
                       .Add({121, N(1), 1, 0, VarFlags(1, 0)}, 1)
                       .Add({498}, 3)  // a loop open, no start at its indent: the loop closes
                       .Add({498}, 0)
                       .Add({121, N(2), 1, 0, VarFlags(1, 0)})
                       .List(),
                   {},
                   4,
                   false});  // the pass pairs loop ends with their starts by nesting alone
  cases.push_back({"waits between the runs",
                   Commands()
                       .Add({179, 3})
                       .Add({121, N(0), 2, 0, VarFlags(1, 0)}, 1)
                       .Add({180, 1}, 1)
                       .Add({121, N(1), N(0), 0, VarFlags(1, 0)}, 1)
                       .Add({498}, 0)
                       .List(),
                   {},
                   10});
  // An endless loop: the frame's command limit falls at the same command every frame.
  cases.push_back({"the frame's command limit",
                   Commands().Add({170}).Add({121, N(0), 1, 0, VarFlags(1, 0)}, 1).Add({103}, 1).Add({498}).List(),
                   {},
                   1,
                   true,
                   kFrameCommandLimit - 10000});
  // Loops whose bodies only compute go round in place: the inner loop's rounds stop where
  // the frame's command limit falls, in the middle of the outer loop's second round.
  cases.push_back({"loops of plain lines across the frame's command limit",
                   Commands()
                       .Add({179, 2})
                       .Add({179, 9999}, 1)
                       .Add({121, N(0), 1, 0, VarFlags(1, 0)}, 2)
                       .Add({0}, 2)
                       .Add({498}, 1)
                       .Add({121, N(1), N(0), 0, VarFlags(1, 0)}, 1)
                       .Add({498}, 0)
                       .Add({179, 1})
                       .Add({121, N(2), 5, 0, VarFlags(1, 0)}, 1)
                       .Add({498}, 0)
                       .List(),
                   {},
                   3,
                   true,
                   kFrameCommandLimit - 45000});
  cases.push_back({"a loop of plain lines up to the limits",
                   Commands()
                       .Add({179, 3})
                       .Add({121, N(3), N(3), 0, VarFlags(1, 0)}, 1)
                       .Add({121, N(4), N(3), 0, VarFlags(0, 0)}, 1)
                       .Add({498}, 0)
                       .List(),
                   {{3, 1500000000}},
                   2,
                   false});  // the fast forms wrap where the general forms stop
  return cases;
}

TEST_F(DecodedFormsTest, MapPagesRunAsTheirHandlersRunThem) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Outcome reference = AsMapPage(c.list, c.preset, false, c.frames, c.commandsBefore);
    EXPECT_EQ(AsMapPage(c.list, c.preset, true, c.frames, c.commandsBefore), reference);
    if (c.sameAfterThePass) {
      EXPECT_EQ(AsPrecompiledCommonEvent(c.list, c.preset, c.frames, c.commandsBefore).normals, reference.normals);
    }
  }
}

// In test play the plain form is off (a value watch may look on): the handlers run.
TEST_F(DecodedFormsTest, TestPlayRunsTheHandlers) {
  TestPlayFlag = 1;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AsMapPage(c.list, c.preset, true, c.frames, c.commandsBefore), AsMapPage(c.list, c.preset, false, c.frames, c.commandsBefore));
  }
  TestPlayFlag = 0;
}

// A plain variable command that the pass precomputed keeps its own path: the decoded
// form never takes a list the pass rewrote.
TEST_F(DecodedFormsTest, TheWrapOfThePassIsKept) {
  const EventCommandList list = Commands().Add({121, N(0), N(1), N(1), VarFlags(0, 0)}).List();
  EXPECT_EQ(AsMapPage(list, {{1, 2000000000}}, true, 2).normals[0], 2000000000);
  EXPECT_EQ(AsPrecompiledCommonEvent(list, {{1, 2000000000}}, 2).normals[0], static_cast<int32_t>(4000000000u));
}

}  // namespace

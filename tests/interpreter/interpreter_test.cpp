// The interpreter core: record, run loop, dispatch, operands, flow, calls, auto-run,
// parallel common events and lifetimes.
#include <gtest/gtest.h>

#include "display/scene_requests.h"
#include "display/screen.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_links.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/event_runner.h"
#include "support/event_world.h"

namespace {

using testsupport::Commands;
using testsupport::Var;

// A stand-in for the variable command, so that these tests count with a command of their
// own: adds args[2] to the variable args[1] (through the interpreter, so relative codes
// resolve).
bool AddToVariable(Game_EventInterpreter& in) {
  in.SetVariable(in.Arg(1), in.GetVariable(in.Arg(1)) + in.Arg(2));
  return true;
}
// Sets branchResults of the indent to args[1] (a condition's result, for the markers).
bool SetBranch(Game_EventInterpreter& in) {
  in.BranchResult() = in.Arg(1);
  return true;
}

class InterpreterTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    FindCommandRow(0);  // the families register first, so that the stand-ins below stay
    ASSERT_TRUE(RegisterCommandHandler(121, AddToVariable));
    ASSERT_TRUE(RegisterCommandHandler(111, SetBranch));
  }
  // Runs the list as map event 1's auto-run page for the given frames.
  void RunAsMapEvent(const EventCommandList& list, int frames = 1) {
    AddEvent(1, list, 0).startFlag = true;
    StartWorld();
    Frames(frames);
  }
};

TEST_F(InterpreterTest, RelativeCodesResolveForTheRunningEvent) {
  Game_EventInterpreter in;
  in.mapEventId = 7;
  in.mapId = 1;
  ::SetVariable(1000072, 41);
  EXPECT_EQ(in.GetVariable(1100012), 41);
  in.commonEventId = 4;
  in.mapEventId = -1;
  ::SetVariable(15000423, 9);
  EXPECT_EQ(in.GetVariable(1600123), 9);
  EXPECT_EQ(in.GetVariable(1100012), 0);  // no map event: reads 0
  in.SetVariable(1100012, 5);             // refused with a report
  EXPECT_EQ(Reports().size(), 1u);
  EXPECT_EQ(in.GetVariable(999999), 999999);
}

struct LoopCase {
  int count;
  int passes;
};
class CountedLoops : public InterpreterTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(CountedLoops, RunTheBodyCountTimes) {
  RunAsMapEvent(Commands()
                    .Add({179, GetParam().count})
                    .Add({121, Var(1), 1}, 1)
                    .Add({498}, 0)
                    .Add({172})
                    .List());
  EXPECT_EQ(::GetVariable(Var(1)), GetParam().passes);
}
INSTANTIATE_TEST_SUITE_P(Counts, CountedLoops,
                         ::testing::Values(LoopCase{3, 3}, LoopCase{0, 0}, LoopCase{-1, 0}, LoopCase{1, 1},
                                           LoopCase{INT32_MIN, 0}));

TEST_F(InterpreterTest, BreakLeavesOnlyTheInnermostLoopAndContinueInTheLastPassLeaves) {
  RunAsMapEvent(Commands()
                    .Add({179, 2})
                    .Add({170}, 1)
                    .Add({121, Var(1), 1}, 2)
                    .Add({171}, 2)
                    .Add({498}, 1)
                    .Add({121, Var(2), 1}, 1)
                    .Add({498})
                    .Add({179, 3})
                    .Add({121, Var(3), 1}, 1)
                    .Add({176}, 1)
                    .Add({121, Var(4), 1}, 1)
                    .Add({498})
                    .Add({172})
                    .List());
  EXPECT_EQ(::GetVariable(Var(1)), 2);
  EXPECT_EQ(::GetVariable(Var(2)), 2);
  EXPECT_EQ(::GetVariable(Var(3)), 3);
  EXPECT_EQ(::GetVariable(Var(4)), 0);
  EXPECT_FALSE(RootInterpreter().Running());
}

TEST_F(InterpreterTest, ForwardJumpsLeaveAndEnterLoops) {
  RunAsMapEvent(Commands()
                    .Add({179, 2})
                    .Add({121, Var(2), 1}, 1)
                    .Add({213}, 1, {"out"})
                    .Add({498})
                    .Add({212}, 0, {"out"})
                    .Add({213}, 0, {"inside"})
                    .Add({170})
                    .Add({212}, 1, {"inside"})
                    .Add({180, 10}, 1)
                    .Add({498})
                    .List());
  EXPECT_EQ(::GetVariable(Var(2)), 1);  // left the counted loop in its first pass
  const Game_EventInterpreter& root = RootInterpreter();
  ASSERT_EQ(root.loopIndents.size(), 1u);  // the counted loop popped, the endless one entered
  EXPECT_EQ(root.loopCounters.back(), kEndlessLoopCount);
}

TEST_F(InterpreterTest, BackwardJumpPopsTheLoopItLeaves) {
  RunAsMapEvent(Commands()
                    .Add({212}, 0, {"L"})
                    .Add({121, Var(1), 1})
                    .Add({170})
                    .Add({180, 1}, 1)
                    .Add({213}, 1, {"L"})
                    .Add({498})
                    .List(),
                3);
  EXPECT_EQ(::GetVariable(Var(1)), 3);
  EXPECT_EQ(RootInterpreter().loopIndents.size(), 1u);
}

struct CaseMarker {
  int result;
  int expectVar;
};
class CaseMarkers : public InterpreterTest, public ::testing::WithParamInterface<CaseMarker> {};

TEST_P(CaseMarkers, EnterOnlyTheMatchingCase) {
  RunAsMapEvent(Commands()
                    .Add({111, GetParam().result})
                    .Add({401, 1})
                    .Add({121, Var(1), 1}, 1)
                    .Add({401, 2})
                    .Add({121, Var(2), 1}, 1)
                    .Add({420, 0})
                    .Add({121, Var(3), 1}, 1)
                    .Add({499})
                    .Add({172})
                    .List());
  for (int v = 1; v <= 3; ++v) EXPECT_EQ(::GetVariable(Var(v)), v == GetParam().expectVar ? 1 : 0) << v;
}
INSTANTIATE_TEST_SUITE_P(Results, CaseMarkers, ::testing::Values(CaseMarker{1, 1}, CaseMarker{2, 2}, CaseMarker{0, 3}));

TEST_F(InterpreterTest, AWaitOfNLastsNOverFrameUnitFramesRoundedUp) {
  for (int n : {0, 1, 4, 5}) {
    ResetGameState(true);
    GameMap.mapId = 1;
    SceneNumber = 1;
    ResetVariableStore();
    AddEvent(1, Commands().Add({180, n}).Add({121, Var(1), 1}).Add({172}).List(), 0).startFlag = true;
    StartEventInterpreters(30);
    int frames = 0;
    while (::GetVariable(Var(1)) == 0 && frames < 20) {
      RunEventFrame();
      ++frames;
    }
    EXPECT_EQ(frames - 1, (n + 1) / 2) << n;
  }
}

// A running transition holds the events only when chosen with its wait flag or when it
// runs once more at its end.
TEST_F(InterpreterTest, ARunningTransitionHoldsTheEventsWithItsWaitOrRepeat) {
  struct Case {
    uint8_t running, wait, repeat;
    bool held;
  } cases[] = {{1, 1, 0, true}, {1, 0, 1, true}, {1, 0, 0, false}, {0, 1, 1, false}};
  for (const Case& c : cases) {
    ResetGameState(true);
    GameMap.mapId = 1;
    SceneNumber = 1;
    ResetVariableStore();
    Screen.TransitionRunning = c.running;
    Screen.TransitionFlag = c.wait;
    Screen.TransitionStartPending = c.repeat;
    AddEvent(1, Commands().Add({121, Var(1), 1}).Add({172}).List(), 0).startFlag = true;
    StartWorld();
    Frames(2);
    EXPECT_EQ(::GetVariable(Var(1)), c.held ? 0 : 1) << int(c.running) << int(c.wait) << int(c.repeat);
    Screen.TransitionRunning = 0;
    Frames(1);
    EXPECT_EQ(::GetVariable(Var(1)), 1) << "the events go on once it ends";
  }
}

// The scroll command with its wait bit holds the next command until both rests are spent;
// without it the next command runs in the same frame.
TEST_F(InterpreterTest, AScrollWithItsWaitHoldsTheNextCommandUntilItEnds) {
  struct Case {
    int32_t word;  // mode 0, bit 8 the wait
    int32_t dx, dy;
    bool held;
  } cases[] = {{0x100, 2, 0, true}, {0x100, 0, -3, true}, {0, 2, 0, false}, {0x100, 0, 0, false}};
  for (const Case& c : cases) {
    ResetGameState(true);
    GameMap.mapId = 1;
    SceneNumber = 1;
    ResetVariableStore();
    AddEvent(1, Commands().Add({281, c.word, c.dx, c.dy}).Add({121, Var(1), 1}).Add({172}).List(), 0).startFlag = true;
    StartWorld();
    Frames(1);
    EXPECT_EQ(::GetVariable(Var(1)), c.held ? 0 : 1) << c.word << " " << c.dx << " " << c.dy;
    Frames(2);
    EXPECT_EQ(::GetVariable(Var(1)), c.held ? 0 : 1) << "still scrolling";
    GameMap.scrollRestX = 0;
    if (c.dy != 0) {
      Frames(1);
      EXPECT_EQ(::GetVariable(Var(1)), c.held ? 0 : 1) << "the other axis still runs";
    }
    GameMap.scrollRestY = 0;
    Frames(1);
    EXPECT_EQ(::GetVariable(Var(1)), 1) << "the events go on once it ends";
  }
}

TEST_F(InterpreterTest, ThousandCommandsRunInOneFrameAnd1002GoesBackToTheRunLoop) {
  Commands c;
  for (int i = 0; i < 1000; ++i) c.Add({121, Var(1), 1});
  c.Add({1002}).Add({300000}).Add({212}).Add({103}).Add({121, Var(2), 1}).Add({172});
  RunAsMapEvent(c.List());
  EXPECT_EQ(::GetVariable(Var(1)), 1000);
  EXPECT_EQ(::GetVariable(Var(2)), 1);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(InterpreterTest, AListWithoutItsEndCodeEndsAtItsLastCommand) {
  RunAsMapEvent(Commands().Add({121, Var(1), 1}).Open());
  EXPECT_EQ(::GetVariable(Var(1)), 1);
  EXPECT_FALSE(RootInterpreter().Running() && RootInterpreter().line > 1);
}

TEST_F(InterpreterTest, TableRowsAndRegistration) {
  EXPECT_EQ(FindCommandRow(101).kind, CommandKind::kReturning);
  EXPECT_EQ(FindCommandRow(170).kind, CommandKind::kInPlace);
  EXPECT_EQ(FindCommandRow(210).kind, CommandKind::kReturning);
  EXPECT_EQ(FindCommandRow(300000).kind, CommandKind::kNoOperation);
  EXPECT_EQ(FindCommandRow(212).kind, CommandKind::kNoOperation);
  EXPECT_EQ(FindCommandRow(255099).kind, CommandKind::kNoHandler);  // inside the block, no form
  EXPECT_EQ(FindCommandRow(255304).kind, CommandKind::kInPlace);
  EXPECT_EQ(FindCommandRow(255305).kind, CommandKind::kNoOperation);
  EXPECT_EQ(FindCommandRow(-1).kind, CommandKind::kEndOfList);
  EXPECT_FALSE(RegisterCommandHandler(212, AddToVariable));
  EXPECT_FALSE(RegisterCommandHandler(300000, AddToVariable));
}

// Every editor command has its handler: none is left to be skipped for want of one.
TEST_F(InterpreterTest, EveryEditorRowHasItsHandler) {
  for (int32_t code = 0; code < 1000; ++code) {
    const CommandRow& row = FindCommandRow(code);
    EXPECT_NE(row.kind, CommandKind::kNoHandler) << code << " " << row.name;
  }
  EXPECT_NE(FindCommandRow(10001).kind, CommandKind::kNoHandler);
}

TEST_F(InterpreterTest, AutoRunOrderReservedThenMapEventThenCommonEvent) {
  SetCommon(2, Commands().Add({121, Var(1), 1}).List());                      // reserved
  SetCommon(3, Commands().Add({121, Var(3), 1}).Add({172}).List(), 0x01);      // auto-run while Var(0) > 0
  GameCommonEvents.events[3].conditionVariable = Var(0);
  AddEvent(4, Commands().Add({121, Var(2), 1}).List(), 0).startFlag = true;     // decide key
  StartWorld();
  for (int version : {339, 340}) {
    GameDataVersion = version;
    GameMap.FindEvent(4)->startFlag = true;
    ::SetVariable(Var(1), 0);
    ::SetVariable(Var(2), 0);
    ReservedCommonEvent = 2;
    RunEventFrame();  // the reserved event runs first (and ends this frame)
    EXPECT_EQ(::GetVariable(Var(1)), 1);
    EXPECT_EQ(::GetVariable(Var(2)), version >= 340 ? 0 : 1) << version;
  }
  EXPECT_EQ(::GetVariable(Var(3)), 0);  // its condition never held
}

TEST_F(InterpreterTest, AnAutoRunCommonEventStartsOnceNothingElseIsPending) {
  SetCommon(2, Commands().Add({121, Var(1), 1}).List());                  // reserved
  // Auto-run while Var(0) > 0; its list ends that.
  SetCommon(3, Commands().Add({121, Var(3), 1}).Add({121, Var(0), -1}).List(), 0x01);
  GameCommonEvents.events[3].conditionVariable = Var(0);
  AddEvent(4, Commands().Add({121, Var(2), 1}).List(), 0);  // started by the decide key
  StartWorld();
  for (int version : {339, 340}) {
    GameDataVersion = version;
    for (int v = 1; v <= 3; ++v) ::SetVariable(Var(v), 0);
    ::SetVariable(Var(0), 1);
    SetMapEventStartFlag(MapEventIndex(4), true);
    ReservedCommonEvent = 2;
    RunEventFrame();
    // 339: reserved, then the map event, then the auto-run one, one per idle moment in
    // the frame; 340 drops the player's start.
    EXPECT_EQ(::GetVariable(Var(1)), 1) << version;
    EXPECT_EQ(::GetVariable(Var(2)), version >= 340 ? 0 : 1) << version;
    EXPECT_EQ(::GetVariable(Var(3)), 1) << version;
    EXPECT_FALSE(MapEventStartFlag(MapEventIndex(4))) << version;
  }
}

struct TriggerCase {
  int op;
  int value;
  bool holds;
};
class AutoRunConditions : public InterpreterTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(AutoRunConditions, CompareTheVariableWithTheNumber) {
  const TriggerCase& t = GetParam();
  SetCommon(3, Commands().Add({121, Var(3), 1}).Add({180, 1000}).List(), static_cast<uint8_t>(t.op << 4 | 1));
  GameCommonEvents.events[3].conditionVariable = 1600001;  // its own self 1
  GameCommonEvents.events[3].conditionValue = 6;
  ::SetVariable(15000301, t.value);
  StartWorld();
  RunEventFrame();
  EXPECT_EQ(::GetVariable(Var(3)), t.holds ? 1 : 0) << t.op << " " << t.value;
}
INSTANTIATE_TEST_SUITE_P(Operators, AutoRunConditions,
                         ::testing::Values(TriggerCase{0, 7, true}, TriggerCase{0, 6, false}, TriggerCase{1, 6, true},
                                           TriggerCase{2, 6, true}, TriggerCase{2, 5, false}, TriggerCase{3, 6, true},
                                           TriggerCase{4, 6, false}, TriggerCase{5, 5, true}, TriggerCase{6, 7, true},
                                           TriggerCase{6, 4, false}, TriggerCase{7, 6, false}, TriggerCase{15, 6, false}));

TEST_F(InterpreterTest, AnEventStartedByThePlayerTurnsTowardHimAndBack) {
  AddEvent(5, Commands().Add({180, 2}).List(), 0, 10, 4).startFlag = true;
  GameMap.events.back().direction = 2;
  StartWorld();
  RunEventFrame();
  EXPECT_EQ(GameMap.events.back().direction, 2);  // the player is below it: faces down
  GameMap.events.back().direction = 4;
  MapEventExtrasById[5].savedDirection = 6;
  EXPECT_TRUE(MapEventExtrasById[5].turnedToPlayer);
  Frames(3);
  EXPECT_FALSE(MapEventExtrasById[5].turnedToPlayer);
  EXPECT_EQ(GameMap.events.back().direction, 6);
  EXPECT_EQ(LastPlayerStartedEvent, -1);  // cleared by the next frame
}

TEST_F(InterpreterTest, CallsPassArgumentsAndReturnNumbersAndTexts) {
  // Common 1 (n = 2, m = 1): self 2 = self 0 + self 1; returns self 2. Common 2 returns its self 7.
  SetCommon(1, Commands().Add({121, 1600000, 0}).Add({121, 1600002, 0}).List(), 0x20, 0);
  SetCommon(2, Commands().List(), 0x20, 7);
  ::SetVariable(Var(5), 30);
  const int32_t flags = 2 | (1 << 4) | (1 << 12) | (1 << 24);
  RunAsMapEvent(Commands()
                    .Add({210, 500001, flags, 12, Var(5), 0, Var(7)}, 0, {"", "literal"})
                    .Add({121, Var(8), 1})
                    .Add({210, 500002, 1 << 24, 3000001})
                    .Add({172})
                    .List());
  EXPECT_EQ(::GetVariable(15000100), 12);
  EXPECT_EQ(::GetVariable(15000101), 30);
  EXPECT_EQ(GetStringVariable(15000105), "literal");
  EXPECT_EQ(::GetVariable(Var(7)), 12);  // self 0 returned
  EXPECT_EQ(::GetVariable(Var(8)), 1);   // the caller went on in the same frame
  EXPECT_FALSE(RootInterpreter().Running());
  EXPECT_EQ(CurrentInterpreter, nullptr) << "between frames no interpreter counts as running";
}

TEST_F(InterpreterTest, ACalleeWhoseReturnVariableIsAStringSelfReturnsItsText) {
  // Common 2 returns its string self 7; common 3 its number self 3.
  SetCommon(2, Commands().List(), 0x20, 7);
  SetCommon(3, Commands().List(), 0x20, 3);
  ::SetStringVariable(15000207, "text back");
  ::SetVariable(15000303, 77);
  RunAsMapEvent(Commands()
                    .Add({210, 500002, 1 << 24, 3000001})
                    .Add({210, 500003, 1 << 24, Var(6)})
                    .Add({172})
                    .List());
  EXPECT_EQ(GetStringVariable(3000001), "text back");
  EXPECT_EQ(::GetVariable(Var(6)), 77);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(InterpreterTest, TheCalleeStartsInTheCallsFrameAndTheCallerGoesOnInTheFrameItEnds) {
  // Common 1 counts, waits two frames, counts again.
  SetCommon(1, Commands().Add({121, Var(1), 1}).Add({180, 2}).Add({121, Var(1), 1}).List());
  RunAsMapEvent(Commands().Add({210, 500001, 0}).Add({121, Var(2), 1}).Add({180, 100}).List());
  EXPECT_EQ(::GetVariable(Var(1)), 1) << "the callee ran in the call's frame";
  EXPECT_EQ(::GetVariable(Var(2)), 0);
  Frames(1);
  EXPECT_EQ(::GetVariable(Var(2)), 0);
  Frames(1);
  EXPECT_EQ(::GetVariable(Var(1)), 2);
  EXPECT_EQ(::GetVariable(Var(2)), 1) << "the caller went on in the frame the callee ended";
}

// A caller keeps its ended child's memory for the next call: the next callee must still
// find a fresh interpreter, whatever the one before it left behind.
struct SecondCall {
  const char* what;
  EventCommandList first;   // common event 1, called first
  EventCommandList second;  // map event 2's page, called next
  int expectVar;
  size_t expectReports;
  friend void PrintTo(const SecondCall& c, std::ostream* os) { *os << c.what; }
};
class CallsAfterCalls : public InterpreterTest, public ::testing::WithParamInterface<SecondCall> {};

TEST_P(CallsAfterCalls, FindAFreshChild) {
  SetCommon(1, GetParam().first);
  AddEvent(2, GetParam().second);
  RunAsMapEvent(Commands().Add({210, 500001, 0}).Add({210, 2, 0}).Add({172}).List());
  EXPECT_EQ(::GetVariable(Var(1)), GetParam().expectVar) << GetParam().what;
  EXPECT_EQ(Reports().size(), GetParam().expectReports) << GetParam().what;
  EXPECT_EQ(RootInterpreter().child, nullptr);
}
INSTANTIATE_TEST_SUITE_P(
    Leftovers, CallsAfterCalls,
    ::testing::Values(
        // A branch result at a deep indent: the next callee's case marker there is not met.
        SecondCall{"branch result", Commands().Add({111, 1}, 60).List(),
                   Commands().Add({401, 1}, 60).Add({121, Var(1), 1}, 61).Add({499}, 60).List(), 0, 0},
        // The root flag a common-event callee takes from the root: a map event's callee has
        // it clear, so a ".common" import is refused with its report.
        SecondCall{"root flag", Commands().List(),
                   Commands().Add({300, 0, 0}, 0, {"x.common"}).Add({121, Var(1), 1}).List(), 1, 1}));

// A map event's page read from a variable (the variable after the one named, less one) is
// counted round as 32-bit numbers: the highest name reads the lowest, and the lowest value
// less one names a page no event has, so nothing is called.
TEST_F(InterpreterTest, APageReadPastTheLowestValueIsNoPage) {
  GameDataVersion = 350;
  ::SetVariable(Var(5), INT32_MIN);
  AddEvent(2, Commands().Add({121, Var(1), 1}).List());
  RunAsMapEvent(Commands().Add({210, 2, INT32_MAX}).Add({210, 2, Var(4)}).Add({172}).List());
  EXPECT_EQ(::GetVariable(Var(1)), 0);
  EXPECT_EQ(RootInterpreter().child, nullptr);
}

TEST_F(InterpreterTest, CallDepthBeyond500IsRefusedBy210And300) {
  for (int code : {210, 300}) {
    ResetGameState(true);
    DeleteErrorLog();
    GameMap.mapId = 1;
    SceneNumber = 1;
    GameCommonEvents.SetCount(8);
    GameCommonEvents.events[1].name = "self";
    RebuildCommonEventIndexes();
    ResetVariableStore();
    // Common 1 counts and calls itself.
    SetCommon(1, Commands().Add({121, Var(1), 1}).Add({code, 500001, 0}, 0, {"self"}).List());
    AddEvent(1, Commands().Add({210, 500001, 0}).Add({172}).List(), 0).startFlag = true;
    StartWorld();
    RunEventFrame();
    EXPECT_EQ(::GetVariable(Var(1)), kMaxCallDepth) << code;
    EXPECT_EQ(Reports().size(), 1u) << code;
  }
}

TEST_F(InterpreterTest, TheWatchdogReportsOnceAndPausesThreeSixtieths) {
  RunAsMapEvent(Commands().Add({170}).Add({121, Var(1), 1}, 1).Add({498}).List());
  EXPECT_EQ(Reports().size(), 1u);
  const int first = ::GetVariable(Var(1));
  EXPECT_GT(first, 2000000);
  Frames(2);  // paused
  EXPECT_EQ(::GetVariable(Var(1)), first);
  Frames(1);
  EXPECT_GT(::GetVariable(Var(1)), first);
}

// Erasing the running event where no map event runs it: the command keeps its line frame
// after frame (the commands after it never run) until the event is stopped otherwise; a
// common event reports it, once for the stay, and again when it runs anew.
TEST_F(InterpreterTest, EraseWithoutAMapEventKeepsItsLineAndReportsOncePerRun) {
  struct Case {
    const char* what;
    bool common;  // a parallel common event, else the root with no event at all
    size_t reports;
  };
  const Case cases[] = {{"a common event without a map event", true, 1}, {"neither", false, 0}};
  const EventCommandList list = Commands().Add({173, -1, 0}).Add({121, Var(1), 1}).List();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.common) SetCommon(3, list, 0x03);
    StartWorld();
    if (!c.common) RootInterpreter().Start(list, -1, -1, -1, -1);
    Frames(5);
    EXPECT_EQ(Reports().size(), c.reports);
    EXPECT_EQ(::GetVariable(Var(1)), 0);
    if (!c.common) {
      EXPECT_TRUE(RootInterpreter().Running());
      EXPECT_EQ(RootInterpreter().line, 0);
      continue;
    }
    // Switched off and on again: a new run, reported once more.
    GameCommonEvents.events[3].trigger = 0x00;
    Frames(1);
    GameCommonEvents.events[3].trigger = 0x03;
    StartWorld();
    Frames(3);
    EXPECT_EQ(Reports().size(), 2u);
    EXPECT_EQ(::GetVariable(Var(1)), 0);
  }
}

TEST_F(InterpreterTest, EndGameEndsTheEventAndLeavesShutDownToTheSceneLoop) {
  RunAsMapEvent(Commands().Add({175}).Add({121, Var(1), 1}).List());
  EXPECT_EQ(SceneInEffect(), -1);
  EXPECT_FALSE(RootInterpreter().Running());
  EXPECT_EQ(::GetVariable(Var(1)), 0);
}

// The return to the title ends the event, asks for the title scene and records why, for
// the new game to read as system variable 120.
TEST_F(InterpreterTest, ReturnToTitleEndsTheEventAndRecordsItsCause) {
  SetTitleReturnCause(kTitleReturnByResetKey);  // an earlier return by the reset key
  RunAsMapEvent(Commands().Add({174}).Add({121, Var(1), 1}).List());
  EXPECT_EQ(SceneInEffect(), 0);
  EXPECT_FALSE(RootInterpreter().Running());
  EXPECT_EQ(::GetVariable(Var(1)), 0);
  EXPECT_EQ(SystemTitleReturnCause(), kTitleReturnByCommand);
}

TEST_F(InterpreterTest, ReservationsOfMissingCommonEventsAreDropped) {
  RunAsMapEvent(Commands().Add({211, 500099}).Add({211, 650000}).List());
  EXPECT_EQ(ReservedCommonEvent, -1);  // clamped to the last common event, started at once
  ReservedCommonEvent = 99;
  RunEventFrame();
  EXPECT_EQ(ReservedCommonEvent, -1);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(InterpreterTest, ASnapshotCopyOutlivesItsSourceAndRunsItsOwnList) {
  auto source = std::make_unique<Game_EventInterpreter>();
  source->ownCommands = Commands().Add({121, Var(1), 1}).Add({172}).List();
  source->Start(source->ownCommands, -1, -1, -1, -1);
  source->CallChild();
  Game_EventInterpreter copy = *source;
  EXPECT_NE(copy.Id(), source->Id());
  EXPECT_EQ(copy.child->parent, &copy);
  EXPECT_EQ(copy.Commands(), &copy.ownCommands);
  source.reset();
  copy.child.reset();
  copy.Run();
  EXPECT_EQ(::GetVariable(Var(1)), 1);
}

TEST_F(InterpreterTest, AParallelCommonEventDestroyedMidWaitLeavesItsIdStale) {
  SetCommon(2, Commands().Add({121, Var(1), 1}).Add({180, 10}).List(), 0x22);  // while value == 0
  GameCommonEvents.events[2].conditionVariable = Var(9);
  GameCommonEvents.events[2].conditionValue = 0;
  StartWorld();
  Frames(1);
  ASSERT_EQ(LiveEventRunner().parallelCommonEvents.size(), 1u);
  const InterpreterId id = LiveEventRunner().parallelCommonEvents[0].interpreter->Id();
  EXPECT_NE(FindInterpreter(id), nullptr);
  ::SetVariable(Var(9), 1);
  RequestMapRefresh();
  Frames(1);
  EXPECT_EQ(FindInterpreter(id), nullptr);
  EXPECT_EQ(::GetVariable(Var(1)), 1);
}

TEST_F(InterpreterTest, AParallelCommonEventRunsEveryFrame) {
  SetCommon(2, Commands().Add({121, Var(1), 1}).List(), 0x03);
  StartWorld();
  Frames(5);
  EXPECT_EQ(::GetVariable(Var(1)), 5);
}

}  // namespace

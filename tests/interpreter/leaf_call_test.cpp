// A call runs where the hot loop meets it: a common event whose list only computes in
// place, any other callee as its child's frame without a return to the run loop; with the
// decoded forms off the same call goes through the run loop and a child interpreter. Both
// must leave the same cells, texts, arrays, reports, frame counts, lines, processing place
// and caller state, frame after frame, wherever the frame's command limit falls, for every
// shape of callee: conditions, loops, database and XY-array cells, string sets, calls of
// its own, callees named by a variable, waits and debug-text lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/scene_requests.h"
#include "gamedata/database.h"
#include "gamedata/xy_array.h"
#include "gamedata/processing_location.h"
#include "interpreter/command_families.h"
#include "map/game_map.h"
#include "script_fixture.h"

namespace {

constexpr int32_t N(int n) { return 2000000 + n; }  // normal variable n
constexpr int32_t kThisSelf = 1600000;              // the running common event's self 0
constexpr int32_t kThisMapSelf = 1100000;           // the running map event's self 0
constexpr int32_t Self(int common, int n) { return 15000000 + common * 100 + n; }
constexpr int32_t kReturn = 1 << 24;
constexpr int kCallerCommon = 1;
constexpr int kMapEvent = 3;
constexpr int kCommonCount = 24;
constexpr int32_t kText1 = 3000001;  // string variable 1
constexpr int kDbType = 1;
constexpr int kXyArray = 1;
constexpr int kRows = 7;

using testsupport::Cmd;
EventCommand Call(int32_t code, int32_t flags, IntList operands) {
  IntList args{210, code, flags};
  args.insert(args.end(), operands.begin(), operands.end());
  return Cmd(std::move(args), 1);
}
EventCommand Add(int32_t target, int32_t a, int32_t b) { return Cmd({121, target, a, b, VarFlags(0, 0)}, 1); }
// A counted loop of `passes` around `body` (indent 1), then the end.
EventCommandList Loop(int passes, std::vector<EventCommand> body) {
  EventCommandList list{Cmd({179, passes})};
  list.insert(list.end(), body.begin(), body.end());
  list.push_back(Cmd({498}));
  list.push_back(Cmd({kEndOfListCode}));
  return list;
}

// Where an interpreter stands after a frame.
struct FrameEnd {
  int line = 0;
  bool running = false;
  int commands = 0;
  int waitFrames = 0;
  int processingLine = 0;
  int processingMapEvent = 0;
  int processingCommon = 0;
  int processingMap = 0;
  bool operator==(const FrameEnd&) const = default;
};
void PrintTo(const FrameEnd& f, std::ostream* os) {
  *os << "line " << f.line << (f.running ? " running" : " ended") << ", " << f.commands << " commands, wait "
      << f.waitFrames << ", processing " << f.processingMap << "/" << f.processingMapEvent << "/"
      << f.processingCommon << "/" << f.processingLine;
}

struct Outcome {
  std::vector<FrameEnd> frames;
  std::vector<int32_t> normals;
  std::vector<std::vector<int32_t>> selves;
  std::vector<int32_t> mapSelves;
  std::string text;
  std::vector<int32_t> xy;
  std::vector<int32_t> database;
  size_t reports = 0;
  int32_t returnTarget = 0;
  int32_t returnSource = 0;
  int mapOverride = 0;
  bool refreshRequested = false;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  for (const FrameEnd& f : o.frames) {
    PrintTo(f, os);
    *os << "; ";
  }
  *os << "V1 " << o.normals[1] << ", V7 " << o.normals[7] << ", V8 " << o.normals[8] << ", " << o.reports
      << " reports, return " << o.returnTarget << "/" << o.returnSource << ", map choice " << o.mapOverride
      << (o.refreshRequested ? ", refresh asked" : "");
}

struct LeafCase {
  const char* what;
  EventCommandList caller;
  int frames;
};
void PrintTo(const LeafCase& c, std::ostream* os) { *os << c.what; }

class LeafCallTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterFlowCommands();
    RegisterCallCommands();
    RegisterStringCommands();
    RegisterDatabaseCommands();
    RegisterXyArrayCommands();
    RegisterMessageCommands();
  }
  void TearDown() override {
    ValWatchList.clear();
    UseDecodedGeneralForms(true);
    ScriptTest::TearDown();
  }

  // The callees, by common event: 0 loops over calls of 2 and returns their sum (self 4);
  // 2 returns self 0 * 2 + self 1 (self 2); 3 adds self 0 to V10 and returns V10 - self 1
  // (self 3); 4 waits a frame between its sums; 5 adds self 0 to V11 and returns nothing;
  // 6 is empty; 7 returns self 0 * self 0 (self 2).
  void FreshWorld() {
    SceneRequests = {};
    SceneNumber = 1;
    GameCommonEvents.SetCount(kCommonCount);  // before the store, which gives each its self variables
    ResetVariableStore();
    LiveVariables.variableSets[0].assign(20, 0);
    ::SetVariable(N(1), 21);
    ::SetVariable(N(2), -4);
    ::SetVariable(N(12), 500002);
    SetCommon(0,
              Loop(3, {Call(500002, 2 | kReturn, {kThisSelf, 3, kThisSelf + 3}), Add(kThisSelf + 4, kThisSelf + 4, kThisSelf + 3),
                       Add(kThisSelf, kThisSelf, 1)}),
              0x20, 4);
    SetCommon(2,
              {Cmd({121, kThisSelf + 2, kThisSelf, 2, VarFlags(0, 2)}),
               Cmd({121, kThisSelf + 2, kThisSelf + 1, 0, VarFlags(1, 0)}), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(3,
              {Cmd({121, N(10), kThisSelf, 0, VarFlags(1, 0)}), Cmd({121, kThisSelf + 3, N(10), kThisSelf + 1, VarFlags(0, 1)}),
               Cmd({kEndOfListCode})},
              0x20, 3);
    SetCommon(4,
              {Cmd({121, kThisSelf + 2, kThisSelf, 1, VarFlags(0, 0)}), Cmd({180, 1}),
               Cmd({121, kThisSelf + 2, kThisSelf + 2, kThisSelf + 1, VarFlags(0, 0)}), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(5, {Cmd({121, N(11), kThisSelf, 0, VarFlags(1, 0)}), Cmd({kEndOfListCode})});
    SetCommon(6, {Cmd({kEndOfListCode})}, 0x20, 0);
    SetCommon(7, {Cmd({121, kThisSelf + 2, kThisSelf, kThisSelf, VarFlags(0, 2)}), Cmd({kEndOfListCode})}, 0x20, 2);
    // The shapes: 8 returns |self 0 - self 1| through a two-way condition; 9 returns
    // 3 * self 0 + self 1 through a counted loop; 10 adds self 0 to XY[1][self 1][0] and
    // returns database 1's cell [self 1][0] + self 0 (both report past their rows); 11 sets
    // S1 = "HP <V1>/<V4>" and returns self 0 + self 1; 12 calls 13, which calls 2, each
    // passing its arguments on and returning what it gets; 14 computes as 2 does, waits 0
    // frames and shows a debug text; 15 calls the event V13 names (by variable) with its
    // arguments.
    SetCommon(8,
              {Cmd({111, 1, kThisSelf, kThisSelf + 1, 1}, 0), Cmd({401, 1}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf, kThisSelf + 1, VarFlags(0, 1)}, 1), Cmd({420, 0}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf + 1, kThisSelf, VarFlags(0, 1)}, 1), Cmd({499}, 0),
               Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(9,
              {Cmd({121, kThisSelf + 2, 0, 0, VarFlags(0, 0)}, 0), Cmd({179, 3}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf, 0, VarFlags(1, 0)}, 1), Cmd({498}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf + 1, 0, VarFlags(1, 0)}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(10,
              {Cmd({255, kXyArray, kThisSelf + 1, 0, (3 << 8) | (1 << 4), kThisSelf}, 0),
               Cmd({250, kDbType, kThisSelf + 1, 0, (2 << 8) | (1 << 12), kThisSelf + 2}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf, 0, VarFlags(1, 0)}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(11,
              {Cmd({122, kText1, 0, 0}, 0, {"HP \\v[1]/\\v[4]"}),
               Cmd({121, kThisSelf + 2, kThisSelf, kThisSelf + 1, VarFlags(0, 0)}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(12, {Cmd({210, 500013, 2 | kReturn, kThisSelf, kThisSelf + 1, kThisSelf + 2}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(13, {Cmd({210, 500002, 2 | kReturn, kThisSelf, kThisSelf + 1, kThisSelf + 2}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(14,
              {Cmd({121, kThisSelf + 2, kThisSelf, 2, VarFlags(0, 2)}), Cmd({180, 0}),
               Cmd({106}, 0, {"self2 \\cself[2]"}), Cmd({121, kThisSelf + 2, kThisSelf + 1, 0, VarFlags(1, 0)}),
               Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(15, {Cmd({210, N(13), 2 | kReturn, kThisSelf, kThisSelf + 1, kThisSelf + 2}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    // 16 returns self 0 + 1 when V1 > 30, self 0 * 2 when V2 < 0, else self 1: one
    // condition of two comparisons on normal variables, a case for each and one for neither.
    SetCommon(16,
              {Cmd({111, 2, N(1), 30, 0x10 | 2, N(2), 0, 0x10 | 5}, 0), Cmd({401, 1}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf, 1, VarFlags(0, 0)}, 1), Cmd({401, 2}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf, 2, VarFlags(0, 2)}, 1), Cmd({402}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf + 1, 0, VarFlags(1, 0)}, 1), Cmd({499}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    // 17 computes as 2 does around a debug-text line.
    SetCommon(17,
              {Cmd({121, kThisSelf + 2, kThisSelf, 2, VarFlags(0, 2)}), Cmd({106}, 0, {"self2 \\cself[2]"}),
               Cmd({121, kThisSelf + 2, kThisSelf + 1, 0, VarFlags(1, 0)}), Cmd({kEndOfListCode})},
              0x20, 2);
    // 18 returns self 0 * 2 + database 1's cell [self 1][0] + self 0 (a row below 0 is out of
    // reach there, half-way through); 19 sets S1 from a code naming a variable the store lacks
    // (refused where it stands, done by the general command) between two sums; 20 calls 18
    // after a sum and a condition of its own; 21 sums its arguments round two 0-frame waits.
    SetCommon(18,
              {Cmd({121, kThisSelf + 2, kThisSelf, 2, VarFlags(0, 2)}, 0),
               Cmd({250, kDbType, kThisSelf + 1, 0, (2 << 8) | (1 << 12), kThisSelf + 3}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf + 3, 0, VarFlags(1, 0)}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf, 0, VarFlags(1, 0)}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(19,
              {Cmd({121, kThisSelf + 2, kThisSelf, 0, VarFlags(0, 0)}, 0),
               Cmd({122, kText1, 0, 0}, 0, {"V \\v[1] \\v[90000]"}),
               Cmd({121, kThisSelf + 2, kThisSelf + 1, 0, VarFlags(1, 0)}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(20,
              {Cmd({121, kThisSelf + 3, kThisSelf, 1, VarFlags(0, 0)}, 0), Cmd({111, 1, kThisSelf, 0, 0x10 | 1}, 0),
               Cmd({401, 1}, 0), Cmd({121, kThisSelf, 1, 0, VarFlags(1, 0)}, 1), Cmd({499}, 0),
               Cmd({210, 500018, 2 | kReturn, kThisSelf, kThisSelf + 1, kThisSelf + 2}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf, 0, VarFlags(1, 0)}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(21,
              {Cmd({121, kThisSelf + 2, kThisSelf, 0, VarFlags(0, 0)}, 0), Cmd({180, 0}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf + 1, 0, VarFlags(1, 0)}, 0), Cmd({180, 0}, 0),
               Cmd({kEndOfListCode})},
              0x20, 2);
    // 22 adds self 0 to self 2 up to five times, breaking out once self 2 reaches self 1;
    // 23 counts four rounds in self 2 and adds self 0 to self 3 in those before self 2
    // reaches self 1 (a continue past the rest of the round), returning self 2 + self 3.
    SetCommon(22,
              {Cmd({121, kThisSelf + 2, 0, 0, VarFlags(0, 0)}, 0), Cmd({179, 5}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf, 0, VarFlags(1, 0)}, 1), Cmd({111, 1, kThisSelf + 2, kThisSelf + 1, 1}, 1),
               Cmd({401, 1}, 1), Cmd({171}, 2), Cmd({499}, 1), Cmd({498}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    SetCommon(23,
              {Cmd({121, kThisSelf + 2, 0, 0, VarFlags(0, 0)}, 0), Cmd({121, kThisSelf + 3, 0, 0, VarFlags(0, 0)}, 0),
               Cmd({179, 4}, 0), Cmd({121, kThisSelf + 2, 1, 0, VarFlags(1, 0)}, 1),
               Cmd({111, 1, kThisSelf + 2, kThisSelf + 1, 1}, 1), Cmd({401, 1}, 1), Cmd({176}, 2), Cmd({499}, 1),
               Cmd({121, kThisSelf + 3, kThisSelf, 0, VarFlags(1, 0)}, 1), Cmd({498}, 0),
               Cmd({121, kThisSelf + 2, kThisSelf + 3, 0, VarFlags(1, 0)}, 0), Cmd({kEndOfListCode})},
              0x20, 2);
    ::SetVariable(N(13), 500008);
    ::SetVariable(N(3), 4);
    UserDatabase.SetTypeCount(kDbType + 1);
    UserDatabase.AppendFields(kDbType, {1}, 1, {0});
    UserDatabase.SetDataCount(kDbType, kRows);
    for (int d = 0; d < kRows; ++d) UserDatabase.WriteInt(kDbType, d, 0, 10 * d + 1);
    LiveXYArrays.byNumber[kXyArray] = XYArray(kRows, std::vector<int32_t>(1, 0));
    ::SetStringVariable(kText1, "");
    testsupport::RecordedReports().clear();
    GameMap.mapId = 1;
    GameMap.refreshRequested = false;
  }

  static Outcome Collect(const Game_EventInterpreter& in, std::vector<FrameEnd> frames) {
    Outcome o;
    o.frames = std::move(frames);
    o.normals = LiveVariables.variableSets[0];
    for (int e = 0; e < kCommonCount; ++e) {
      std::vector<int32_t> row;
      for (int k = 0; k < 15; ++k)
        if (k < 5 || k > 9) row.push_back(LiveVariables.GetVariable(Self(e, k)));
      o.selves.push_back(row);
    }
    for (int k = 0; k < 10; ++k) o.mapSelves.push_back(LiveVariables.GetVariable(1000000 + kMapEvent * 10 + k));
    o.text = LiveVariables.GetStringVariable(kText1);
    for (const auto& row : LiveXYArrays.byNumber[kXyArray]) o.xy.insert(o.xy.end(), row.begin(), row.end());
    for (int d = 0; d < kRows + 2; ++d) o.database.push_back(UserDatabase.ReadInt(kDbType, d, 0));
    o.reports = testsupport::RecordedReports().size();
    o.returnTarget = in.returnTarget;
    o.returnSource = in.returnSource;
    o.mapOverride = LiveVariables.mapOverride;
    o.refreshRequested = GameMap.refreshRequested;
    return o;
  }

  // The caller on map event 3's page (false) or as sped-up common event 1 (true), calls in
  // place (inPlace) or through the run loop; the first frame starts with `firstCount`
  // commands counted. `prepare` runs once the world is set up.
  template <typename Prepare>
  Outcome Run(const EventCommandList& caller, int frames, bool spedUp, bool inPlace, int firstCount,
              Prepare prepare) {
    FreshWorld();
    SetCommon(kCallerCommon, caller);
    PrecompileCommonEvents();
    UseDecodedGeneralForms(inPlace);
    prepare();
    page_ = caller;
    Game_EventInterpreter in;
    if (spedUp) in.StartCommonEvent(kCallerCommon, -1, -1);
    else in.Start(page_, kMapEvent, -1, kMapEvent, 0);
    std::vector<FrameEnd> ends;
    for (int f = 0; f < frames && in.Running(); ++f) {
      CommandsThisFrame = f == 0 ? firstCount : 0;
      in.Run();
      ends.push_back({in.line, in.Running(), CommandsThisFrame, in.waitFrames, ProcessingLine, ProcessingMapEventId,
                      ProcessingCommonEventId, ProcessingMapId});
    }
    UseDecodedGeneralForms(true);
    ValWatchList.clear();
    return Collect(in, std::move(ends));
  }
  Outcome Run(const EventCommandList& caller, int frames, bool spedUp, bool inPlace, int firstCount = 0) {
    return Run(caller, frames, spedUp, inPlace, firstCount, [] {});
  }

 private:
  EventCommandList page_;
};

class LeafCallCaseTest : public LeafCallTest, public ::testing::WithParamInterface<LeafCase> {};

TEST_P(LeafCallCaseTest, InPlaceAndThroughTheRunLoopLeaveTheSame) {
  for (bool spedUp : {false, true}) {
    const Outcome general = Run(GetParam().caller, GetParam().frames, spedUp, false);
    const Outcome inPlace = Run(GetParam().caller, GetParam().frames, spedUp, true);
    EXPECT_EQ(inPlace, general) << (spedUp ? "as a common event" : "on a map page");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LeafCallCaseTest,
    ::testing::Values(
        LeafCase{"a loop of calls: a variable and a literal, the result summed",
                 Loop(6, {Call(500002, 2 | kReturn, {N(1), 3, N(7)}), Add(N(8), N(8), N(7)), Add(N(1), N(1), 1)}), 2},
        LeafCase{"a callee reading and writing a normal variable",
                 Loop(4, {Call(500003, 2 | kReturn, {N(1), N(2), N(7)}), Add(N(8), N(7), N(10))}), 2},
        LeafCase{"the caller's self variables as argument and return target",
                 Loop(3, {Add(kThisSelf + 1, kThisSelf + 1, 5), Call(500002, 2 | kReturn, {kThisSelf + 1, N(2), kThisSelf + 4})}),
                 2},
        LeafCase{"returned to the running map event's self variable (none as a common event: a report)",
                 Loop(2, {Call(500002, 2 | kReturn, {N(1), 1, kThisMapSelf + 4})}), 2},
        LeafCase{"an argument that is the callee's own cell, read after the one before is written",
                 Loop(2, {Call(500002, 2 | kReturn, {9, Self(2, 0), N(7)})}), 2},
        LeafCase{"two calls in a row, each with its own return target",
                 Loop(3, {Call(500002, 2 | kReturn, {N(1), 3, N(7)}), Call(500002, 2 | kReturn, {N(2), 5, N(8)}),
                          Add(N(1), N(1), N(8))}),
                 2},
        LeafCase{"calls made by a called event", Loop(2, {Call(500000, 1 | kReturn, {N(1), N(9)}), Add(N(1), N(1), 2)}), 2},
        LeafCase{"a callee that waits a frame", Loop(2, {Call(500004, 2 | kReturn, {N(1), N(2), N(7)})}), 6},
        LeafCase{"no return bound to a callee that returns, and one bound to a callee that does not",
                 Loop(3, {Call(500002, 2, {N(1), 4}), Call(500005, 1 | kReturn, {N(1), N(7)}), Add(N(1), N(1), 1)}), 2},
        LeafCase{"an empty callee", Loop(3, {Call(500006, 0 | kReturn, {N(7)}), Add(N(1), N(1), 1)}), 2},
        LeafCase{"seven arguments: two reach the callee's text self variables",
                 Loop(2, {Call(500002, 7 | kReturn, {1, 2, 3, 4, 5, 6, 7, N(7)})}), 2},
        LeafCase{"a callee named by a variable and one counted from the caller",
                 Loop(2, {Call(N(12), 2 | kReturn, {N(1), 1, N(7)}), Call(600101, 1 | kReturn, {N(1), N(8)})}), 2},
        LeafCase{"a callee that does not exist", Loop(2, {Call(500000 + kCommonCount + 40, 1, {N(1)})}), 2},
        LeafCase{"a callee named by the lowest number", Loop(2, {Call(INT32_MIN, 1, {N(1)}), Add(N(1), N(1), 1)}), 2},
        LeafCase{"a return target that does not exist", Loop(2, {Call(500007, 1 | kReturn, {N(1), N(99999)})}), 2},
        LeafCase{"a callee with a condition, each way",
                 Loop(3, {Call(500008, 2 | kReturn, {N(1), 3, N(7)}), Call(500008, 2 | kReturn, {N(2), N(1), N(8)}),
                          Add(N(1), N(1), N(7))}),
                 2},
        LeafCase{"a callee with a counted loop", Loop(4, {Call(500009, 2 | kReturn, {N(1), 5, N(7)}), Add(N(1), N(1), 1)}), 2},
        LeafCase{"a callee with database and XY-array cells, in range and past the rows (reports)",
                 Loop(3, {Call(500010, 2 | kReturn, {N(1), N(3), N(7)}), Call(500010, 2 | kReturn, {N(1), 9, N(8)}),
                          Add(N(1), N(1), 1)}),
                 2},
        LeafCase{"a callee setting a string with codes",
                 Loop(3, {Call(500011, 2 | kReturn, {N(1), 2, N(7)}), Add(N(1), N(1), N(7))}), 2},
        LeafCase{"a chain of three calls", Loop(3, {Call(500012, 2 | kReturn, {N(1), 2, N(7)}), Add(N(1), N(1), 1)}), 2},
        LeafCase{"a callee named by a variable, and a callee calling by a variable",
                 Loop(3, {Call(N(13), 2 | kReturn, {N(1), 2, N(7)}), Call(500015, 2 | kReturn, {2, N(1), N(8)})}), 2},
        LeafCase{"a callee that waits 0 frames and shows a debug text",
                 Loop(3, {Call(500014, 2 | kReturn, {N(1), 2, N(7)}), Add(N(1), N(1), 1)}), 4},
        LeafCase{"a callee branching on two comparisons, each case met",
                 Loop(12, {Call(500016, 2 | kReturn, {N(1), 5, N(7)}), Add(N(1), N(1), 3), Add(N(2), N(2), 1)}), 2},
        LeafCase{"a callee named by a variable that names another event every other call",
                 Loop(6, {Cmd({121, N(14), N(1), 2, VarFlags(0, 4)}, 1), Cmd({121, N(14), N(14), 6, VarFlags(0, 2)}, 1),
                          Cmd({121, N(14), N(14), 500002, VarFlags(0, 0)}, 1), Call(N(14), 2 | kReturn, {N(1), 2, N(7)}),
                          Add(N(1), N(1), 1)}),
                 2},
        LeafCase{"a callee named by a variable with nothing copied in or out, and with a return alone",
                 Loop(3, {Call(N(12), 0, {}), Call(N(13), 0 | kReturn, {N(9)}), Add(N(1), N(1), 1)}), 2},
        LeafCase{"a callee with a debug-text line", Loop(3, {Call(500017, 2 | kReturn, {N(1), 2, N(7)}), Add(N(1), N(1), 1)}), 2},
        LeafCase{"a call of a map event that does not exist", Loop(2, {Call(kMapEvent, 0, {}), Add(N(1), N(1), 1)}), 2},
        LeafCase{"a callee whose database cell is out of reach half-way through (a row below 0), and one in range",
                 Loop(3, {Call(500018, 2 | kReturn, {N(1), -2, N(7)}), Call(500018, 2 | kReturn, {N(1), 2, N(8)}),
                          Add(N(1), N(1), 1)}),
                 2},
        LeafCase{"a callee whose string set is refused where it stands",
                 Loop(3, {Call(500019, 2 | kReturn, {N(1), 4, N(7)}), Add(N(1), N(1), N(7))}), 2},
        LeafCase{"a callee that hands over inside the call it makes, and one that does not",
                 Loop(3, {Call(500020, 2 | kReturn, {N(1), -1, N(7)}), Call(500020, 2 | kReturn, {N(1), 3, N(8)}),
                          Add(N(1), N(1), 1)}),
                 2},
        LeafCase{"a callee without a return value that hands over, by a variable",
                 Loop(2, {Cmd({121, N(15), 500018, 0, VarFlags(0, 0)}, 1), Call(N(15), 2, {N(1), -3}),
                          Add(N(1), N(1), 1)}),
                 2},
        LeafCase{"a callee whose loop breaks early, late or not at all",
                 Loop(4, {Call(500022, 2 | kReturn, {N(3), 9, N(7)}), Call(500022, 2 | kReturn, {2, N(1), N(8)}),
                          Add(N(3), N(3), 1)}),
                 2},
        LeafCase{"a callee whose loop continues past the rest of some rounds",
                 Loop(4, {Call(500023, 2 | kReturn, {N(1), N(3), N(7)}), Add(N(3), N(3), 1)}), 2},
        LeafCase{"a loop in the caller around a callee with a loop",
                 {Cmd({179, 3}), Cmd({179, 2}, 1), Call(500009, 2 | kReturn, {N(1), 5, N(7)}), Cmd({498}, 1),
                  Add(N(1), N(1), N(7)), Cmd({498}), Cmd({kEndOfListCode})},
                 2},
        LeafCase{"0-frame waits in the caller and in its callee",
                 Loop(3, {Cmd({180, 0}, 1), Call(500021, 2 | kReturn, {N(1), 2, N(7)}), Cmd({180, 0}, 1),
                          Add(N(1), N(1), N(7))}),
                 3}));

// The frame's command limit falls before, inside and after the calls: the frame stops at
// the same line with the same count either way.
TEST_F(LeafCallTest, TheFrameLimitFallsAlike) {
  const EventCommandList callers[] = {
      Loop(3, {Call(500002, 2 | kReturn, {N(1), 3, N(7)}), Add(N(1), N(1), 1), Call(500006, 0, {})}),
      Loop(3, {Call(500008, 2 | kReturn, {N(1), 3, N(7)}), Call(500009, 2 | kReturn, {N(1), 3, N(8)}),
               Call(500012, 2 | kReturn, {N(1), 3, N(9)}), Call(500014, 2 | kReturn, {N(1), 3, N(10)})}),
      Loop(4, {Call(500016, 2 | kReturn, {N(1), 3, N(7)}), Call(N(13), 2 | kReturn, {N(2), N(1), N(8)}),
               Add(N(1), N(1), 11), Call(500012, 2 | kReturn, {N(1), 3, N(9)})}),
      Loop(3, {Call(500018, 2 | kReturn, {N(1), -2, N(7)}), Call(500020, 2 | kReturn, {N(1), -1, N(8)}),
               Call(500019, 2 | kReturn, {N(1), 4, N(9)}), Cmd({180, 0}, 1), Call(500021, 2 | kReturn, {N(1), 2, N(10)})}),
      Loop(3, {Call(500022, 2 | kReturn, {N(3), 9, N(7)}), Call(500009, 2 | kReturn, {N(1), 3, N(8)}),
               Call(500023, 2 | kReturn, {N(1), 2, N(9)}), Add(N(3), N(3), 4)}),
  };
  for (const EventCommandList& caller : callers) {
    for (bool spedUp : {false, true}) {
      for (int left = 1; left <= 30; ++left) {
        const Outcome general = Run(caller, 3, spedUp, false, kFrameCommandLimit - left);
        const Outcome inPlace = Run(caller, 3, spedUp, true, kFrameCommandLimit - left);
        EXPECT_EQ(inPlace, general) << left << " commands left in the first frame, "
                                    << (spedUp ? "as a common event" : "on a map page");
      }
    }
  }
}

// A watched value: every copy goes through the general functions, so the call goes
// through the run loop either way.
TEST_F(LeafCallTest, AWatchedValueSendsTheCallThroughTheRunLoop) {
  const EventCommandList caller = Loop(3, {Call(500002, 2 | kReturn, {N(1), 3, N(7)}), Add(N(1), N(1), 1)});
  for (bool spedUp : {false, true}) {
    const auto watch = [] { ValWatchList[N(19)] = 1; };
    EXPECT_EQ(Run(caller, 2, spedUp, true, 0, watch), Run(caller, 2, spedUp, false, 0, watch))
        << (spedUp ? "as a common event" : "on a map page");
  }
}

}  // namespace

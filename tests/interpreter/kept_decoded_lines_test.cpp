// The hot loop keeps a run's decoded lines between its entries. Each list here waits a
// frame in every pass of its loop, so that every pass enters the hot loop again, and
// between frames the test moves what the lines point at: a variable set's storage, the
// sets themselves, an XY array, the common event's list rewritten by the speed-up pass.
// The outcome must be the handlers' own; a line kept too long reads freed memory, which
// the address checker reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gamedata/variable_id.h"
#include "gamedata/xy_array.h"
#include "script_fixture.h"

namespace {

using testsupport::Commands;

constexpr int32_t N(int n) { return VariableSetId<int32_t>(0, n); }
constexpr int32_t S(int n) { return 3000000 + n; }
constexpr int kNormals = 40;
constexpr int kXy = 1;
constexpr int kPasses = 6;

struct Outcome {
  std::vector<int32_t> normals;
  std::vector<std::string> texts;
  std::map<int32_t, XYArray> xy;
  bool operator==(const Outcome&) const = default;
};

// A pass: V2 = V1 + step; when V2 >= 13, V3 += 1; S1 = "v<V2>"; XY[1][V3][0] += V1;
// V4 = XY[1][V3][0]; a frame's wait; V1 += 1. `step` tells two lists of one length apart.
EventCommandList PassLoop(int32_t step, int first = 1) {
  const int32_t v1 = N(first), v2 = N(first + 1), v3 = N(first + 2), v4 = N(first + 3);
  return Commands()
      .Add({179, kPasses}, 0)
      .Add({121, v2, v1, step, VarFlags(0, 0, kLitB)}, 1)
      .Add({111, 1, v2, 13, 0x10 | 1}, 1)
      .Add({401, 1}, 1)
      .Add({121, v3, 1, 0, VarFlags(1, 0)}, 2)
      .Add({499}, 1)
      .Add({122, S(first), 0, 0}, 1, {"v\\v[" + std::to_string(first + 1) + "]"})
      .Add({255, kXy, v3, 0, (3 << 8) | (1 << 4), v1}, 1)
      .Add({255, kXy, v3, 0, 1 << 12, v4}, 1)
      .Add({180, 1}, 1)
      .Add({121, v1, 1, 0, VarFlags(1, 0)}, 1)
      .Add({498}, 0)
      .List();
}

class KeptDecodedLinesTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterFlowCommands();
    RegisterStringCommands();
    RegisterXyArrayCommands();
  }
  void TearDown() override {
    UseDecodedGeneralForms(true);
    ScriptTest::TearDown();
  }
  static void FreshWorld() {
    ResetVariableStore();
    LiveVariables.variableSets[0].assign(kNormals, 0);
    LiveVariables.variableSets[1].assign(8, 0);
    LiveVariables.stringVariables.assign(30, "");
    LiveXYArrays.Clear();
    LiveXYArrays.byNumber[kXy] = XYArray(8, std::vector<int32_t>{0});
  }
  static Outcome Collect() {
    Outcome r;
    r.normals = LiveVariables.variableSets[0];
    r.texts = LiveVariables.stringVariables;
    r.xy.insert(LiveXYArrays.byNumber.begin(), LiveXYArrays.byNumber.end());
    return r;
  }
  // Runs the interpreters a frame each, in turn, with `between(frame)` after each frame.
  static void Drive(std::vector<Game_EventInterpreter>& ins, const std::function<void(int)>& between) {
    for (int f = 0; f < 4 * kPasses; ++f) {
      bool any = false;
      for (Game_EventInterpreter& in : ins) {
        if (!in.Running()) continue;
        any = true;
        CommandsThisFrame = 0;
        in.Run();
      }
      if (!any) break;
      between(f);
    }
  }
};

// What moves between two frames, by frame.
void MoveThings(int frame) {
  Game_Variables& store = LiveVariables;
  switch (frame) {
    case 0: {  // set 0's storage moves, the old is freed
      std::vector<int32_t> moved(store.variableSets[0]);
      moved.resize(moved.size() + 1000);
      store.variableSets[0].swap(moved);
      store.variableSets[0][1] = 5;
      break;
    }
    case 1: {  // the sets move, the old ones are freed
      std::vector<std::vector<int32_t>> copy(store.variableSets);
      store.variableSets.swap(copy);
      store.variableSets[0][1] += 2;
      break;
    }
    case 2:  // the XY array goes and another takes its number
      LiveXYArrays.byNumber.erase(kXy);
      LiveXYArrays.byNumber[kXy] = XYArray(8, std::vector<int32_t>{100});
      break;
    case 3: {  // another set moves: set 0's cells stay where they are
      std::vector<int32_t> moved(store.variableSets[1]);
      moved.resize(500);
      store.variableSets[1].swap(moved);
      break;
    }
    case 4:  // set 0 shrinks to below V3: V3's commands take the handlers' path
      store.variableSets[0].resize(3);
      break;
    case 5:
      store.variableSets[0].resize(kNormals);
      break;
    default: break;
  }
}

TEST_F(KeptDecodedLinesTest, WhatMovedBetweenEntriesIsFoundWhereItIsNow) {
  const EventCommandList list = PassLoop(10);
  auto asPage = [&](bool decoded) {
    FreshWorld();
    UseDecodedGeneralForms(decoded);
    std::vector<Game_EventInterpreter> ins(1);
    ins[0].Start(list, 3, -1, 3, 0);
    Drive(ins, MoveThings);
    UseDecodedGeneralForms(true);
    return Collect();
  };
  const Outcome reference = asPage(false);
  ASSERT_EQ(reference.normals[2], reference.normals[1] - 1 + 10) << "the last pass ran";
  EXPECT_EQ(asPage(true), reference);

  FreshWorld();
  SetCommon(7, list);
  PrecompileCommonEvents();
  std::vector<Game_EventInterpreter> ins(1);
  ins[0].StartCommonEvent(7, -1, -1);
  Drive(ins, MoveThings);
  EXPECT_EQ(Collect(), reference);
}

// A common event's lines keep their places in its own self variables between entries;
// its row of self variables moves, then all the rows move, and the lines find the cells
// where they are now.
TEST_F(KeptDecodedLinesTest, ACommonEventsOwnRowMovedBetweenEntriesIsFoundWhereItIsNow) {
  constexpr int32_t kThisSelf = 1600000;  // the running common event's self 0
  FreshWorld();
  SetCommon(7, Commands()
                   .Add({179, kPasses}, 0)
                   .Add({121, kThisSelf + 1, kThisSelf, 0, VarFlags(1, 0)}, 1)  // self1 += self0
                   .Add({180, 1}, 1)
                   .Add({498}, 0)
                   .List());
  PrecompileCommonEvents();
  std::vector<std::vector<int32_t>>& rows = LiveVariables.commonSelfVariables;
  ASSERT_GT(rows.size(), 7u);
  rows[7][0] = 3;
  std::vector<Game_EventInterpreter> ins(1);
  ins[0].StartCommonEvent(7, -1, -1);
  Drive(ins, [&](int frame) {
    if (frame == 0) {  // the row moves, the old one is freed
      std::vector<int32_t> moved(rows[7]);
      moved.resize(moved.size() + 100);
      rows[7].swap(moved);
      rows[7][0] = 5;
    } else if (frame == 1) {  // every row moves
      std::vector<std::vector<int32_t>> copy(rows);
      rows.swap(copy);
    }
  });
  EXPECT_EQ(LiveVariables.commonSelfVariables[7][1], 3 + 5 * (kPasses - 1));
}

// The speed-up pass rewrites a running common event's list in place (same place, same
// length): the next entry reads the new commands.
TEST_F(KeptDecodedLinesTest, AListRewrittenInPlaceIsDecodedAgain) {
  FreshWorld();
  SetCommon(7, PassLoop(10));
  PrecompileCommonEvents();
  const EventCommand* before = GameCommonEvents.events[7].commands.data();
  std::vector<Game_EventInterpreter> ins(1);
  ins[0].StartCommonEvent(7, -1, -1);
  Drive(ins, [&](int frame) {
    if (frame != 1) return;
    const EventCommandList next = PassLoop(20);
    std::copy(next.begin(), next.end(), GameCommonEvents.events[7].commands.begin());
    PrecompileCommonEvents();
  });
  ASSERT_EQ(GameCommonEvents.events[7].commands.data(), before) << "the list stayed in place";
  EXPECT_EQ(LiveVariables.variableSets[0][2], LiveVariables.variableSets[0][1] - 1 + 20);
}

// An interpreter starts again on its own list, refilled in place with another of the same
// length: the new run decodes its own lines.
TEST_F(KeptDecodedLinesTest, ANewRunInTheSamePlaceDecodesItsList) {
  FreshWorld();
  std::vector<Game_EventInterpreter> ins(1);
  Game_EventInterpreter& in = ins[0];
  in.ownCommands = PassLoop(10);
  in.Start(in.ownCommands, 3, -1, 3, 0);
  const EventCommand* before = in.ownCommands.data();
  for (int f = 0; f < 2; ++f) {
    CommandsThisFrame = 0;
    in.Run();
  }
  const EventCommandList next = PassLoop(20);
  std::copy(next.begin(), next.end(), in.ownCommands.begin());
  in.Start(in.ownCommands, 3, -1, 3, 0);
  Drive(ins, [](int) {});
  ASSERT_EQ(in.ownCommands.data(), before) << "the list stayed in place";
  EXPECT_EQ(LiveVariables.variableSets[0][2], LiveVariables.variableSets[0][1] - 1 + 20);
}

// More runs than the loop keeps at once, each on a list of its own cells, frame by frame in
// turn, and two runs of one list.
TEST_F(KeptDecodedLinesTest, ManyRunsInTurnKeepTheirOwnLines) {
  std::vector<EventCommandList> lists;
  for (int k = 0; k < 6; ++k) lists.push_back(PassLoop(10 + k, 1 + 4 * k));
  auto run = [&](bool decoded) {
    FreshWorld();
    UseDecodedGeneralForms(decoded);
    std::vector<Game_EventInterpreter> ins(lists.size() + 1);
    for (size_t k = 0; k < lists.size(); ++k) ins[k].Start(lists[k], 3, -1, 3, 0);
    ins.back().Start(lists[0], 3, -1, 3, 0);
    Drive(ins, [](int frame) { LiveVariables.variableSets[0][1] += frame; });
    UseDecodedGeneralForms(true);
    return Collect();
  };
  EXPECT_EQ(run(true), run(false));
}

}  // namespace

// What the call and mixed-loop benchmarks share (call_shapes_bench.cpp,
// mixed_loop_bench.cpp): the commands they are written in, the mixed loop's body around a
// call, the world the loops read (the variables, a database type and an XY array), the
// outcome folded as the Lua loops fold theirs, and a list run on a map page or as a
// sped-up common event, frame by frame.
#pragma once

#include <memory>
#include <utility>

#include "display/scene_requests.h"
#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"
#include "gamedata/database.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/speedup.h"
#include "interpreter_frames.h"
#include "map/game_event.h"
#include "map/game_map.h"

namespace callloops {

constexpr int32_t kPasses = 100000;
constexpr int32_t V(int n) { return 2000000 + n; }  // normal variable n
constexpr int32_t kText1 = 3000001;                 // string variable 1
constexpr int32_t kSelf = 1600000;                  // the running common event's self variable 0
constexpr int kLoopEvent = 1;                       // the common event a sped-up loop runs as
constexpr int kDbType = 1;
constexpr int kXyArray = 1;
constexpr int kRows = 7;

inline EventCommand Command(IntList args, int indent, StringList strings = {}) {
  EventCommand c;
  c.args = std::move(args);
  c.indent = static_cast<uint8_t>(indent);
  c.strings = std::move(strings);
  return c;
}
constexpr int32_t VarFlags(int assign, int calc) { return (assign << 8) | (calc << 12); }
inline EventCommand End() { return Command({kEndOfListCode}, 0); }

// The call of common event code `callee` with (a, b), its value into `into`.
inline EventCommand CallOf(int32_t callee, int32_t a, int32_t b, int32_t into, int indent) {
  return Command({210, callee, 2 | (1 << 24), a, b, into}, indent);
}

// The mixed loop's body at indent 1 around `call` (at indent 1); one pass of the Lua loops
// does the same.
inline EventCommandList MixedBody(EventCommand call) {
  return {
      Command({121, V(2), V(1), 3, VarFlags(0, 2)}, 1),                 // V2 = V1 * 3
      Command({121, V(3), V(2), 7, VarFlags(0, 4)}, 1),                 // V3 = V2 mod 7
      Command({121, V(4), V(3), 0, VarFlags(1, 0)}, 1),                 // V4 += V3
      Command({111, 1, V(3), 4, 0x10 | 1}, 1),                          // V3 >= 4
      Command({401, 1}, 1),
      Command({121, V(5), 1, 0, VarFlags(1, 0)}, 2),                    //   V5 += 1
      Command({420, 0}, 1),
      Command({121, V(5), 1, 0, VarFlags(2, 0)}, 2),                    //   V5 -= 1
      Command({499}, 1),
      Command({122, kText1, 0, 0}, 1, {"HP \\v[1]/\\v[4]"}),            // S1 = "HP <V1>/<V4>"
      Command({250, kDbType, V(3), 0, (2 << 8) | (1 << 12), V(6)}, 1),  // V6 = UDB[1][V3][0]
      Command({255, kXyArray, V(3), 0, (3 << 8) | (1 << 4), V(1)}, 1),  // XY[1][V3][0] += V1
      std::move(call),
      Command({121, V(1), 1, 0, VarFlags(1, 0)}, 1),                    // V1 += 1
  };
}

// A counted loop of `passes` around `body`, then the list's end.
inline EventCommandList Loop(EventCommandList body, int32_t passes = kPasses) {
  EventCommandList list{Command({179, passes}, 0)};
  list.insert(list.end(), body.begin(), body.end());
  list.push_back(Command({498}, 0));
  list.push_back(End());
  return list;
}

// The game state the loops read, afresh, with `commonEvents` common events: the
// variables, the database type and the XY array, on a scene that runs events.
inline void SetUpCells(int commonEvents) {
  ResetGameState();
  GameCommonEvents.SetCount(commonEvents);  // before the store, which gives each its self variables
  ResetVariableStore();
  LiveVariables.variableSets[0].resize(20);
  SceneNumber = 1;
  UserDatabase.SetTypeCount(kDbType + 1);
  UserDatabase.AppendFields(kDbType, {1}, 1, {0});
  UserDatabase.SetDataCount(kDbType, kRows);
  for (int d = 0; d < kRows; ++d) UserDatabase.WriteInt(kDbType, d, 0, 10 * d + 1);
  LiveXYArrays.byNumber[kXyArray] = XYArray(kRows, std::vector<int32_t>(1, 0));
}

// The cells a run leaves, folded into one number that the Lua run must match.
// Wraps as Lua's integers wrap.
inline uint64_t Outcome() {
  uint64_t sum = 0;
  auto fold = [&sum](int64_t v) { sum = sum * 31 + static_cast<uint64_t>(v); };
  for (int n = 1; n <= 7; ++n) fold(LiveVariables.GetVariable(V(n)));
  for (const auto& row : LiveXYArrays.byNumber[kXyArray]) fold(row[0]);
  fold(static_cast<int64_t>(LiveVariables.GetStringVariable(kText1).size()));
  return sum;
}

// Runs `list` on a map page (false) or as a sped-up common event (true), frame by frame.
inline int RunList(const EventCommandList& list, bool spedUp) {
  if (spedUp) {
    GameCommonEvents.events[kLoopEvent].commands = list;
    PrecompileCommonEvents();
    Game_EventInterpreter in;
    in.StartCommonEvent(kLoopEvent, -1, -1);
    return benchsupport::RunInterpreterUntilDone(in);
  }
  PrecompileCommonEvents();
  GameMap.mapId = 1;
  GameMap.eventIndexById = {{0, 0}};
  Game_Event& e = GameMap.events.emplace_back();
  e.id = 0;
  e.trigger = 0;
  e.pageIndex = 0;
  e.startFlag = true;
  e.commands = std::make_shared<const EventCommandList>(list);
  StartEventInterpreters(60);
  return benchsupport::RunEventFramesUntilDone();
}

}  // namespace callloops

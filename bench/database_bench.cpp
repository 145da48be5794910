// The database command: 1,000,000 passes in one frame of a body of one cell write (+)
// and one cell read. Items per second = cell operations (two per pass) per second, for
// the cell given by numbers and by names on a map page (general form) and by numbers in
// a common event after the speed-up pass (fast forms).
#include <benchmark/benchmark.h>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"
#include "gamedata/database.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/speedup.h"
#include "interpreter_frames.h"

namespace {

constexpr int kPasses = 1000000;
constexpr int32_t kVariable = 2000001;
enum Form { kNumbersOnPage = 0, kNamesOnPage = 1, kSpedUpCommonEvent = 2 };

EventCommand Command(std::initializer_list<int32_t> args, int indent, StringList strings = {}) {
  EventCommand c;
  c.args.assign(args);
  c.indent = static_cast<uint8_t>(indent);
  c.strings = std::move(strings);
  return c;
}

void PrepareDatabase() {
  VariableDatabase.SetTypeCount(1);
  VariableDatabase.AppendFields(0, ByteList{1, 1}, 2, IntList{0, 0});
  VariableDatabase.SetDataCount(0, 4);
  VariableDatabase.typeInfos[0].typeName = "道具";
  VariableDatabase.typeInfos[0].fieldNames = {"価格", "重さ"};
  VariableDatabase.typeInfos[0].dataNames = {"木の剣", "鉄の剣", "盾", "鎧"};
  BuildDatabaseNameIndex();
}

EventCommandList Loop(int form) {
  // Flags: operator in bits 4 to 7, mode in bits 12 to 15; names by flags 0x10000 to 0x40000.
  const int32_t named = form == kNamesOnPage ? 0x70000 : 0;
  const StringList names = form == kNamesOnPage ? StringList{"", "道具", "鉄の剣", "価格"} : StringList{};
  return {Command({179, 1000}, 0),
          Command({179, 1000}, 1),
          Command({250, 0, 1, 0, named | 0x10, 1}, 2, names),
          Command({250, 0, 1, 0, named | 0x1000, kVariable}, 2, names),
          Command({498}, 1),
          Command({498}, 0),
          Command({kEndOfListCode}, 0)};
}

void BM_DatabaseCellPasses(benchmark::State& state) {
  RegisterSubsystemHooks();
  const int form = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ResetGameState();
    ResetVariableStore();
    LiveVariables.variableSets[0].resize(10);
    SceneNumber = 1;
    GameDataVersion = 350;
    PrepareDatabase();
    Game_EventInterpreter in;
    if (form == kSpedUpCommonEvent) {
      GameCommonEvents.SetCount(2);
      GameCommonEvents.events[1].commands = Loop(form);
      PrecompileCommonEvents();
      in.StartCommonEvent(1, -1, -1);
    } else {
      in.ownCommands = Loop(form);
      in.Start(in.ownCommands, 0, -1, -1, -1);
    }
    state.ResumeTiming();
    const int frames = benchsupport::RunInterpreterUntilDone(in, 1000);
    state.counters["frames"] = frames;
    if (VariableDatabase.ReadInt(0, 1, 0) != kPasses) state.SkipWithError("the writes did not all run");
  }
  state.SetItemsProcessed(state.iterations() * kPasses * 2);
  ResetGameState();
}
BENCHMARK(BM_DatabaseCellPasses)
    ->Arg(kNumbersOnPage)
    ->Arg(kNamesOnPage)
    ->Arg(kSpedUpCommonEvent)
    ->ArgName("form")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

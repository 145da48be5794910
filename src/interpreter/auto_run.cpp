// What the idle root starts: the reserved common event, else the first map event whose
// start flag is set, else the first auto-run common event whose condition holds.
#include <string>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/game_data_version.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/trigger_condition.h"
#include "interpreter/event_runner.h"
#include "map/event_seams.h"
#include "messages/message_table.h"

namespace {

// In test play, a start count that reaches this gives one report and then drops back to 0, so a
// loop that keeps running is reported again every 10000 starts.
constexpr int kAutoRunReportEvery = 10000;
// Map events count their starts under their index from 0 and common events under this base plus
// their list position; both kinds share the one autoRunStarts map.
constexpr int kCommonEventKeyBase = 100000;

// Only triggers 0, 3 and 4 count as started by the player; these set LastPlayerStartedEvent, and a
// reserved common event clears their start flags.
bool StartedByPlayer(int trigger) { return trigger == 0 || trigger == 3 || trigger == 4; }

void CountAutoRunStart(Game_EventInterpreter& root, int key, const wchar_t* detailKey, int number) {
  int& count = root.autoRunStarts[key];
  count += 1;
  if (TestPlayFlag == 1 && count >= kAutoRunReportEvery) {
    ReportError(true,
                GetMessageText(L"【テスト専用エラー】同じ自動実行イベントが同じフレーム中に1万回連続で起動しています！\r\n     自動実行イベントは起動条件が満たされている限り即座に次が起動してしまうため、起動が無限ループになっていないかを確認してください。"),
                std::string(GetMessageText(detailKey)) + std::to_string(number), "");
    count = 0;
  }
}

}  // namespace

bool TriggerConditionHolds(const CommonEvent& event, int commonEventNumber) {
  const int32_t value = GetVariable(ResolveThisCommonSelfId(event.conditionVariable, commonEventNumber));
  const int32_t number = event.conditionValue;
  // The bits above the lowest four pick the comparison. For example, trigger 0x61 gives case 6,
  // which holds for value 7 and number 5 because 7 & 5 is 5. Any case above 6 never holds.
  switch (event.trigger >> 4) {
    case 0: return value > number;
    case 1: return value >= number;
    case 2: return value == number;
    case 3: return value <= number;
    case 4: return value < number;
    case 5: return value != number;
    case 6: return (value & number) == number;
    default: return false;
  }
}

void Game_EventInterpreter::CheckAutoRun() {
  // A requested refresh runs before any start flag or trigger is read below.
  if (MapRefreshRequested()) LiveEventRunner().RefreshMapEvents();

  if (ReservedCommonEvent >= 0) {
    const int n = ReservedCommonEvent;
    // The reservation is cleared before the size check, so it starts at most once.
    ReservedCommonEvent = -1;
    // A reservation of a common event that does not exist is dropped.
    if (static_cast<size_t>(n) < GameCommonEvents.Size()) {
      ownCommands = GameCommonEvents.events[static_cast<size_t>(n)].commands;
      Start(ownCommands, mapEventId, n, 500000 + n, -1);
      if (GameDataVersion >= 340) {
        for (int i = 0; i < MapEventCount(); ++i)
          if (StartedByPlayer(MapEventTrigger(i))) SetMapEventStartFlag(i, false);
      }
      return;
    }
  }

  for (int i = 0; i < MapEventCount(); ++i) {
    // An event whose erase fade is still running is passed over until the fade ends.
    if (!MapEventStartFlag(i) || MapEventEraseFadeLeft(i) != -1) continue;
    const int trigger = MapEventTrigger(i);
    const int id = MapEventIdAt(i);
    // Trigger 1 keeps its start flag set, so it starts again on every idle pass; it is the only
    // map trigger that is counted.
    if (trigger != 1) {
      SetMapEventStartFlag(i, false);
      if (!MapEventTurnedToPlayer(i)) TurnMapEventTowardPlayer(i);
    }
    if (StartedByPlayer(trigger)) LastPlayerStartedEvent = id;
    const EventCommandList* list = MapEventCommands(i);
    ownCommands = list ? *list : EventCommandList{};
    // An empty list gets a single end-of-list command, so Start always has a line to run.
    if (ownCommands.empty()) ownCommands.emplace_back().args = {kEndOfListCode};
    Start(ownCommands, id, -1, id, MapEventPageIndex(i));
    if (trigger == 1) CountAutoRunStart(*this, i, L"マップイベントID => ", id);
    return;
  }

  for (size_t position = 0; position < autoRunCommonEvents.size(); ++position) {
    const CommonEvent& event = autoRunCommonEvents[position];
    const int number = event.id;
    if (!TriggerConditionHolds(event, number)) continue;
    ownCommands = event.commands;
    if (ownCommands.empty()) ownCommands.emplace_back().args = {kEndOfListCode};
    Start(ownCommands, -1, number, 500000 + number, -1);
    CountAutoRunStart(*this, kCommonEventKeyBase + static_cast<int>(position), L"コモンイベントID => ", number);
    return;
  }
}

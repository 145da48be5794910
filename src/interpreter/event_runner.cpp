// The event runner (see event_runner.h): the map's changes taken in order, the map's
// frame with the events' parallel interpreters, and the refresh of pages and conditions.
#include "interpreter/event_runner.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "foundation/game_state_reset.h"
#include "gamedata/common_events.h"
#include "gamedata/frame_state.h"
#include "map/game_event.h"
#include "map/game_map.h"

namespace {

EventRunner& RunnerRecord() {
  static EventRunner runner;
  return runner;
}

// True when the interpreter running right now is this one or one it called.
bool RunsNow(const Game_EventInterpreter& in) {
  for (const Game_EventInterpreter* i = CurrentInterpreter; i != nullptr; i = i->parent)
    if (i == &in) return true;
  return false;
}

bool AnyRunsNow(const std::vector<Game_EventInterpreter>& group) {
  for (const Game_EventInterpreter& in : group)
    if (RunsNow(in)) return true;
  return false;
}

bool RunsList(const Game_EventInterpreter& in, const EventCommandList* list) {
  for (const Game_EventInterpreter* i = &in; i != nullptr; i = i->child.get())
    if (i->Commands() == list) return true;
  return false;
}

const GameStateRegistrar kEventRunnerReset{"event runner", [] { RunnerRecord() = EventRunner{}; }};

}  // namespace

EventRunner& LiveEventRunner() {
  EventRunner& runner = RunnerRecord();
  if (!GameMap.eventChanges.empty()) runner.TakeMapChanges();
  return runner;
}

void EventRunner::TakeMapChanges() {
  while (!GameMap.eventChanges.empty()) {
    std::vector<MapEventChange> changes;
    changes.swap(GameMap.eventChanges);
    for (const MapEventChange& change : changes) TakeMapChange(change);
  }
}

void EventRunner::TakeMapChange(const MapEventChange& change) {
  switch (change.kind) {
    case MapEventChange::kMapCleared:
      parallelCommonEvents.clear();
      eventInterpreters.clear();
      endedEventInterpreters.clear();
      return;
    case MapEventChange::kEventsReplaced: {
      // A load from a parallel event's command: that interpreter lives until the command
      // has returned.
      bool running = false;
      for (const auto& [id, group] : eventInterpreters) running = running || AnyRunsNow(group);
      if (running)
        for (auto& [id, group] : eventInterpreters) endedEventInterpreters.push_back(std::move(group));
      eventInterpreters.clear();
      return;
    }
    case MapEventChange::kMapLoaded:
      if (!parallelCommonEvents.empty()) return;
      for (size_t i = 0; i < GameCommonEvents.Size(); ++i) {
        const int trigger = GameCommonEvents[i].trigger & 0x0F;
        if (trigger != 2 && trigger != 3) continue;
        parallelCommonEvents.emplace_back(static_cast<int32_t>(i));
        parallelCommonEvents.back().UpdateCondition();
      }
      return;
    case MapEventChange::kPageSwitched:
      EndEventInterpreters(change.eventId);
      if (change.parallelPage) {
        std::vector<Game_EventInterpreter>& group = eventInterpreters[change.eventId];
        group.emplace_back();
        group.back().Reset(false);
        group.back().isParallel = 1;
      }
      return;
    case MapEventChange::kEventDeleted:
      eventInterpreters.erase(change.eventId);
      return;
    case MapEventChange::kCommonEventsReloaded:
      parallelCommonEvents.clear();
      return;
  }
}

// Ends the event's parallel interpreter: at once when idle, after its command when it is
// the one running now.
void EventRunner::EndEventInterpreters(int32_t eventId) {
  auto found = eventInterpreters.find(eventId);
  if (found == eventInterpreters.end()) return;
  // The vector's elements keep their place when it moves, so the running one finishes its
  // command; the map update drops it afterwards.
  if (AnyRunsNow(found->second)) endedEventInterpreters.push_back(std::move(found->second));
  eventInterpreters.erase(found);
}

// Drops the event's replaced lists that no interpreter runs any more.
void EventRunner::ReleaseRetiredCommands(Game_Event& event) {
  std::erase_if(event.retiredCommands, [this](const std::shared_ptr<const EventCommandList>& list) {
    if (RunsList(RootInterpreter(), list.get())) return false;
    for (const auto& [id, group] : eventInterpreters)
      for (const Game_EventInterpreter& in : group)
        if (RunsList(in, list.get())) return false;
    for (const auto& group : endedEventInterpreters)
      for (const Game_EventInterpreter& in : group)
        if (RunsList(in, list.get())) return false;
    return true;
  });
}

void EventRunner::RefreshPagesAndConditions() {
  const bool onMap = GameMap.mapId >= 0;
  GameMap.RefreshAllEvents();
  TakeMapChanges();
  if (onMap)
    for (ParallelCommonEvent& p : parallelCommonEvents) p.UpdateCondition();
}

void EventRunner::RefreshMapEvents() {
  GameMap.refreshRequested = false;
  RefreshPagesAndConditions();
  for (ParallelCommonEvent& p : parallelCommonEvents) p.UpdateCondition();
}

void EventRunner::UpdateEvent(Game_Event& event) {
  event.Update();
  TakeMapChanges();
  ReleaseRetiredCommands(event);
  auto found = eventInterpreters.find(event.id);
  if (found != eventInterpreters.end() && !found->second.empty() && event.eraseFadeTotal == -1) {
    Game_EventInterpreter& in = found->second.front();
    if (!in.Running()) in.Start(*event.commands, event.id, -1, event.id, event.pageIndex);
    in.Run();
  }
}

void EventRunner::UpdateMap() {
  TakeMapChanges();
  Game_Map& map = GameMap;
  CommandsThisFrame = 0;
  // Interpreters that a load ended while one of them ran: its command has returned.
  endedEventInterpreters.clear();
  if (map.refreshRequested) RefreshPagesAndConditions();
  map.UpdateScrollShakeZoom();
  const uint32_t loadsBefore = map.loadCount;
  for (size_t i = 0; i < map.events.size() && map.loadCount == loadsBefore; ++i) UpdateEvent(map.events[i]);
  map.AdvanceAnimationClock();
}

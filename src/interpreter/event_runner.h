// The event runner: the interpreters that run beside the root, and the map's frame with
// them in it. It owns the parallel interpreter of each map event whose page runs in
// parallel, the ones a load ended while one of them ran (they live until that command has
// returned), and the parallel common events. The map only records what befell its events
// (map/event_changes.h); the runner takes those changes in order before it is looked at,
// so the map never calls up into the interpreters.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "interpreter/event_interpreter.h"
#include "interpreter/parallel_common_event.h"
#include "map/event_changes.h"

struct Game_Event;

struct EventRunner {
  // The parallel interpreter of each map event whose page runs in parallel (0 or 1).
  std::unordered_map<int32_t, std::vector<Game_EventInterpreter>> eventInterpreters;
  // Interpreters ended by a load (or a page switch) while one of them ran the command
  // that caused it: they stay alive until that command has returned, and go at the next
  // map update.
  std::vector<std::vector<Game_EventInterpreter>> endedEventInterpreters;
  // One entry per common event of trigger type 2 or 3, in list order; built when the
  // first map loads (while empty). It survives a map change.
  std::vector<ParallelCommonEvent> parallelCommonEvents;

  // Does the runner's share of each change the map recorded, oldest first.
  void TakeMapChanges();
  // The map's frame: the page refresh when one was asked for (with the parallel common
  // events' conditions), the scroll, shake and zoom, each event's frame with its
  // parallel interpreter (UpdateEvent); a load from one of their commands ends the walk,
  // as the events belong to the map that was left; then the animation clock.
  void UpdateMap();
  // One event's frame, then the lists no interpreter runs any more are let go and the
  // page's parallel interpreter runs (last: a load run by it replaces the map's events,
  // this one too).
  void UpdateEvent(Game_Event& event);
  // Every event's page chosen again and the parallel common events' conditions tested
  // (the refresh a command's change asks for).
  void RefreshMapEvents();

 private:
  void TakeMapChange(const MapEventChange& change);
  void RefreshPagesAndConditions();
  void EndEventInterpreters(int32_t eventId);
  void ReleaseRetiredCommands(Game_Event& event);
};

// The live runner, with the map's changes taken.
EventRunner& LiveEventRunner();

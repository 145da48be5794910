#include "map/game_event.h"

#include <algorithm>

#include "display/game_screen_sound.h"
#include "gamedata/game_data_version.h"
#include "interpreter/event_interpreter.h"
#include "map/event_page_conditions.h"
#include "map/game_map.h"

namespace {

EventCommandList WithEndCommand(const EventCommandList& list) {
  EventCommandList out = list;
  out.emplace_back().args = {kEndOfListCode};
  return out;
}

bool RunsNow(const Game_EventInterpreter& in) {
  for (const Game_EventInterpreter* i = CurrentInterpreter; i != nullptr; i = i->parent)
    if (i == &in) return true;
  return false;
}

bool RunsList(const Game_EventInterpreter& in, const EventCommandList* list) {
  for (const Game_EventInterpreter* i = &in; i != nullptr; i = i->child.get())
    if (i->Commands() == list) return true;
  return false;
}

}  // namespace

Game_Event::Game_Event(int32_t map, const MapEventData& stored) : eventId(stored.id), mapId(map), data(stored) {
  id = stored.id;
  x = stored.x * 2;
  y = stored.y * 2;
  RefreshPage(0);
  pageRefreshCount = 0;  // counts the refreshes after the event was built
}

void Game_Event::EndParallelInterpreter() {
  auto found = GameMap.eventInterpreters.find(eventId);
  if (found == GameMap.eventInterpreters.end()) return;
  bool running = false;
  for (const Game_EventInterpreter& in : found->second) running = running || RunsNow(in);
  // The vector's elements keep their place when it moves, so the running one finishes
  // its command; the map update drops it afterwards.
  if (running) GameMap.endedEventInterpreters.push_back(std::move(found->second));
  GameMap.eventInterpreters.erase(found);
}

void Game_Event::ReleaseRetiredCommands() {
  std::erase_if(retiredCommands, [](const std::shared_ptr<const EventCommandList>& list) {
    if (RunsList(LiveScreenSound.rootInterpreter, list.get())) return false;
    for (const auto& [id, group] : GameMap.eventInterpreters)
      for (const Game_EventInterpreter& in : group)
        if (RunsList(in, list.get())) return false;
    for (const auto& group : GameMap.endedEventInterpreters)
      for (const Game_EventInterpreter& in : group)
        if (RunsList(in, list.get())) return false;
    return true;
  });
}

void Game_Event::RefreshPage(int force) {
  ++pageRefreshCount;
  int32_t next = erased ? -1 : SelectEventPage(data, eventId);
  if (GameDataVersion >= 323 && eraseFadeLeft >= 0) next = pageIndex;
  if (next == pageIndex && next == appliedPageIndex) return;
  const bool hadPage = pageIndex >= 0;
  bool switched = false;
  if (force == 0 && next != pageIndex) {
    switched = true;
    if (next >= 0) page = data.pages[static_cast<size_t>(next)];
    pageIndex = next;
    startFlag = false;
    if (next < 0) {
      appliedPageIndex = -1;
      ClearPageGraphic();
      trigger = kNoTrigger;
      EndParallelInterpreter();
      return;
    }
  }
  if (next != appliedPageIndex || switched) {
    appliedPageIndex = next;
    if (next < 0) ClearPageGraphic();
    else ApplyPageSettings(data.pages[static_cast<size_t>(next)], hadPage);
  }
  if (!switched) return;
  trigger = page.trigger;
  if (commands && !commands->empty()) retiredCommands.push_back(commands);
  commands = std::make_shared<const EventCommandList>(WithEndCommand(page.commands));
  EndParallelInterpreter();
  if (trigger == 2) {
    std::vector<Game_EventInterpreter>& group = GameMap.eventInterpreters[eventId];
    group.emplace_back();
    group.back().Reset(false);
    group.back().isParallel = 1;
  }
  if (trigger == 1 && commands->size() > 1 && eraseFadeTotal == -1) startFlag = true;
}

void Game_Event::Update() {
  if (eraseFadeTotal != -1 && !erased) {
    if (eraseFadeLeft <= 0) {
      ClearPageGraphic();
      erased = true;
      RefreshPage(0);
    }
    eraseFadeLeft -= FrameUnit;
  }
  ReleaseRetiredCommands();
  auto found = GameMap.eventInterpreters.find(eventId);
  if (found != GameMap.eventInterpreters.end() && !found->second.empty() && eraseFadeTotal == -1) {
    Game_EventInterpreter& in = found->second.front();
    if (!in.Running()) in.Start(*commands, eventId, -1, eventId, pageIndex);
    in.Run();
  }
}

#include "map/runtime_events.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/message_lookup.h"
#include "messages/message_table.h"
#include "foundation/paths.h"
#include "gamedata/frame_state.h"
#include "gamedata/processing_location.h"
#include "map/character_sprite.h"
#include "map/game_map.h"

namespace {

constexpr char kTileMark[] = "<TILE>";
constexpr int32_t kFirstChipNumber = 32;

int32_t SmallestFreeId() {
  // With n events one of the IDs 0 to n is free: only those are marked.
  const size_t n = GameMap.events.size();
  std::vector<bool> taken(n + 1, false);
  for (const Game_Event& e : GameMap.events)
    if (e.id >= 0 && static_cast<size_t>(e.id) <= n) taken[static_cast<size_t>(e.id)] = true;
  size_t next = 0;
  while (taken[next]) ++next;
  return static_cast<int32_t>(next);
}

// The chip number after "<TILE>", read as a hidden code's number; false without the mark.
bool TileNumber(const std::string& file, int64_t& number) {
  const size_t at = file.find(kTileMark);
  if (at == std::string::npos) return false;
  size_t pos = at + sizeof(kTileMark) - 1;
  while (pos < file.size() && file[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < file.size() && (file[pos] == '-' || file[pos] == '+')) negative = file[pos++] == '-';
  number = 0;
  for (; pos < file.size() && file[pos] >= '0' && file[pos] <= '9'; ++pos)
    number = std::min<int64_t>(number * 10 + (file[pos] - '0'), int64_t{1} << 40);
  if (negative) number = -number;
  return true;
}

// The map data's stored entry for an ID, appended once.
void KeepStoredEntry(int32_t id) {
  MapEventDataList& stored = GameMap.mapData.events;
  for (const MapEventData& d : stored)
    if (d.id == id) return;
  stored.emplace_back(id);
}

// The list's order means nothing once the map file has been read (a map load reads the
// file again), so the last entry takes the dropped one's place.
void DropStoredEntry(int32_t id) {
  MapEventDataList& stored = GameMap.mapData.events;
  for (size_t i = stored.size(); i-- > 0;) {
    if (stored[i].id != id) continue;
    if (i + 1 != stored.size()) stored[i] = std::move(stored.back());
    stored.pop_back();
  }
}

// The indexes without the event that stood at `index`, as a rebuild would give them: an ID
// maps to the last event that bears it. Only IDs of events from `index` on can change, so
// only those are looked at, in order (the last of an ID wins).
void DropFromIndexes(Game_Map& map, int index, int32_t id, const std::string& name) {
  map.eventIndexById.erase(id);
  for (size_t i = std::min(static_cast<size_t>(index), map.events.size()); i-- > 0;) {
    if (map.events[i].data.id != id) continue;
    map.eventIndexById[id] = static_cast<int32_t>(i);  // another event of the same ID
    break;
  }
  for (size_t i = static_cast<size_t>(index); i < map.events.size(); ++i)
    map.eventIndexById[map.events[i].data.id] = static_cast<int32_t>(i);
  const auto named = map.eventIdByName.find(name);
  if (named == map.eventIdByName.end() || named->second != id) return;
  for (size_t i = map.events.size(); i-- > 0;) {
    if (map.events[i].data.name != name) continue;
    named->second = map.events[i].data.id;
    return;
  }
  map.eventIdByName.erase(named);
}

}  // namespace

std::string CreateMapEventAtRunTime(const RuntimeEventSpec& spec) {
  Game_Map& map = GameMap;
  const bool reuses = spec.id >= 0 && map.EventIndexById(spec.id) >= 0;
  // A restore re-makes an event the map already holds, so it is never refused for the limit.
  if (!reuses && map.events.size() >= static_cast<size_t>(kMaxMapEventsAtRunTime))
    return "<<Error>> Events Limit 10000";
  const int32_t newId = spec.id < 0 ? SmallestFreeId() : spec.id;
  if (!IsPathInsideGameFolder(spec.file)) {
    if (TestPlayFlag) {
      ReportError(true, GetMessageText(L"[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                  spec.file, FormatProcessingLocation(false));
    }
    return "<<Error>> Invalid File Path";
  }
  int64_t tile = -1;
  const bool isTile = TileNumber(spec.file, tile);
  if (isTile && tile < kFirstChipNumber) return "<<Error>>  <TILE> must be >= " + std::to_string(kFirstChipNumber);

  const int sourceIndex = spec.copy >= 0 ? map.EventIndexById(spec.copy) : -1;
  int index = map.EventIndexById(newId);
  const bool added = index < 0;
  if (added) {
    MapEventData data(newId);
    map.events.emplace_back(map.mapId, data);  // no event that exists moves
    index = static_cast<int>(map.events.size()) - 1;
  }
  Game_Event& e = map.events[static_cast<size_t>(index)];
  if (sourceIndex >= 0 && sourceIndex != index) {
    e = map.events[static_cast<size_t>(sourceIndex)];
    const std::map<int, std::string> layers = e.layerGraphics;
    for (const auto& [layer, file] : layers) e.SetGraphicByName(layer, file);
    e.copySourceId = spec.copy;
  }
  e.id = newId;
  e.data.id = newId;
  e.eventSaveMode = 1;
  if (isTile) {
    // A number past any chip image stays past it (drawn as nothing) instead of wrapping.
    e.graphicNumber = static_cast<int32_t>(std::min<int64_t>(tile - kFirstChipNumber, INT32_MAX));
  } else if (!spec.file.empty()) {
    e.SetGraphic(spec.file);
  }
  if (spec.trigger != 0) e.trigger = spec.trigger == 2 ? 3 : spec.trigger == 3 ? 4 : 0;
  MoveOriginLocation = {ProcessingMapId, ProcessingMapEventId, ProcessingCommonEventId, ProcessingLine};
  e.MoveTo(spec.x, spec.y, spec.half ? 1 : 0);
  KeepStoredEntry(newId);
  if (e.data.pages.empty()) e.data.pages.emplace_back();
  EventPage& page = e.data.pages.front();
  if (sourceIndex < 0) {
    EventCommandList end(1);
    end.front().args = {kEndOfListCode};
    page.commands = end;
    e.commands = std::make_shared<const EventCommandList>(std::move(end));
  }
  if (spec.extendA >= 0 || spec.extendB >= 0) {
    if (page.extraSettings.size() < 3) page.extraSettings.resize(3, 0);
    page.extraSettings[1] = static_cast<uint8_t>(std::max(spec.extendA, 0));
    page.extraSettings[2] = static_cast<uint8_t>(std::max(spec.extendB, 0));
  }
  if (spec.shade >= 0 && spec.shade <= 255) {
    if (e.pageFlags.empty()) e.pageFlags.resize(1, 0);
    if (page.extraSettings.empty()) page.extraSettings.resize(3, 0);
    e.pageFlags[0] = static_cast<uint8_t>(spec.shade);
    page.extraSettings[0] = static_cast<uint8_t>(spec.shade);
  }
  if (spec.oneByOne) {
    page.route.options[4] |= kOptionTallCollision;  // the page's option bits
    e.tallCollision = true;
  }
  // A made event's one page is its active page, as a new event takes it when built. An event
  // re-made from a save has none yet (the load built it bare): it takes the page without the
  // page's settings, which would undo what the save restored, so that the next page refresh
  // finds it chosen already.
  if (e.pageIndex < 0 && !e.erased) {
    e.pageIndex = e.appliedPageIndex = 0;
    e.startFlag = false;
  }
  // The active page's copy follows the options just set (contact ranges, shade, tall).
  if (e.pageIndex == 0) e.page = page;
  // A copy holds its source's graphic names as already loaded: its own sprite loads them.
  e.FlagLayersChanged();
  if (added) MapSprites().Add(index);
  map.eventIdByName[e.data.name] = newId;
  map.eventIndexById[newId] = index;
  return std::to_string(newId);
}

std::string DeleteMapEventAtRunTime(int32_t id) {
  Game_Map& map = GameMap;
  const int index = map.EventIndexById(id);
  if (index < 0) return "<<NotFound>>";
  const Game_Event& e = map.events[static_cast<size_t>(index)];
  if (e.eventSaveMode != 1) return "<<CanNotDelete>> Not <<MAKE_EVENT..>> Event";
  if (e.data.pages.size() > 1) return "<<CanNotDelete>> Multiple pages exist";
  if (!e.data.pages.empty() && e.data.pages.front().commands.size() > 1)
    return "<<CanNotDelete>> Event contains commands";
  const int trigger = e.data.pages.empty() ? 0 : e.data.pages.front().trigger;
  if (trigger != 0 && trigger != 3 && trigger != 4) return "<<CanNotDelete>> Invalid trigger";
  const std::string name = e.data.name;
  map.events.erase(map.events.begin() + index);
  map.eventChanges.push_back(MapEventChange{MapEventChange::kEventDeleted, id});
  MapSprites().Delete(index);
  // The stored entry goes with the event, so make-and-delete loops keep the map data flat.
  DropStoredEntry(id);
  DropFromIndexes(map, index, id, name);
  return "1 <<OK>>";
}

std::string RenameMapEvent(int32_t id, const std::string& name) {
  for (Game_Event& e : GameMap.events) {
    if (e.data.id != id) continue;
    e.data.name = name;
    GameMap.RebuildEventIndexes();
    return "1 <<OK>>";
  }
  return "<<NotFound>>";
}

RuntimeEventSpec SavedRuntimeEventSpec(const Game_Character& saved) {
  RuntimeEventSpec spec;
  spec.x = saved.x;
  spec.y = saved.y;
  spec.half = true;
  spec.id = saved.id;
  static constexpr int32_t kTriggerOfSaved[] = {1, 0, 0, 2, 3};
  spec.trigger = saved.savedTrigger >= 0 && saved.savedTrigger <= 4 ? kTriggerOfSaved[saved.savedTrigger] : 0;
  spec.extendA = saved.savedPageByte1;
  spec.extendB = saved.savedPageByte2;
  spec.copy = saved.savedCopySource;
  spec.shade = saved.savedPageByte0;
  spec.oneByOne = saved.savedTallCollision != 0;
  spec.file = saved.graphicName;
  return spec;
}

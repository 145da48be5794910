/*
 * Gives the records the defaults and operations that are not inline in their declarations, and
 * holds the game's common-event list. A common event's constructor calls Reset, which fixes the
 * sizes of its argument tables. SetCount resizes the event list and renumbers it. A registered
 * game-data reset replaces the list with a fresh one holding one default event.
 */
#include "gamedata/records.h"
#include "foundation/game_state_reset.h"

#include "messages/message_table.h"

CommonEventList GameCommonEvents;

MoveRoute MoveRoute::PageDefault() {
  MoveRoute r;
  r.options = {0, 3, 3, 3, 3, 2};
  return r;
}

void MapEventData::AssignHeader(const MapEventData& other) {
  if (this == &other) return;
  id = other.id;
  name = other.name;
  nameW = other.nameW;
  x = other.x;
  y = other.y;
  pageCount = other.pageCount;
  extraBytes = other.extraBytes;
}

MapHeader::MapHeader() : name(GetMessageText(L"なし")) {}

void CommonEvent::Reset() {
  id = 0;
  name.clear();
  trigger = 0x20;
  reservedBytes = {0, 0};
  conditionVariable = 2000000;
  conditionValue = 0;
  // The constructor calls Reset while commands is empty, so a new event starts with exactly one
  // default command.
  commands.insert(commands.begin(), EventCommand{});
  extraBytes.assign(1, 0);
  note.clear();
  argumentNames.resize(11);
  argumentNamesW.resize(11);
  argumentKinds.resize(10);
  // Each kept choice list is emptied before the resize. The resizes below keep existing names,
  // kinds and defaults and only fix the counts.
  for (auto& list : choiceTexts) list.clear();
  choiceTexts.resize(10);
  choiceTextsW.resize(10);
  choiceValues.resize(10);
  argumentDefaults.resize(5);
  for (auto& s : selfVariableNames) s.clear();
  extraInt = 0;
  returnVariable = -1;
  extraText.clear();
  memo.clear();
  listTag = 0;
}

void CommonEventList::SetCount(int count) {
  // A negative count empties the list.
  if (count < 0) count = 0;
  size_t n = static_cast<size_t>(count);
  if (events.size() < n) {
    if (events.capacity() < n) events.reserve(n);
    events.resize(n);
  } else if (events.size() > n) {
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(n), events.end());
  }
  // Kept events are renumbered too; for example, SetCount(3) on a one-event list gives ids 0, 1
  // and 2.
  for (size_t i = 0; i < events.size(); ++i) events[i].id = static_cast<int32_t>(i);
}

Tileset::Tileset() : chipTags(32), chipAttributes(32, 0) {
  for (int i = 0; i < 32; ++i) chipTags[i] = static_cast<uint8_t>(i);
}

namespace {
const GameStateRegistrar kCommonEventsReset{"common events", [] {
  GameCommonEvents = CommonEventList{};
}, game_state::Scope::kGameData};
}  // namespace

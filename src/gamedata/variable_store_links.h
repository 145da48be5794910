// What the variable store reaches in its neighbours: the three databases and the
// number of common events. Used by the store's own sources only.
#pragma once

#include <cstdint>
#include <string>

#include "gamedata/database.h"
#include "gamedata/records.h"

inline int CommonEventCount() { return static_cast<int>(GameCommonEvents.events.size()); }

// The code of a database field: 1000 to 1999 integer, 2000 to 2999 string; 0 for a
// type or field outside the database.
inline int DatabaseFieldCodeOf(const Database& db, int type, int field) {
  if (!db.HasType(type) || field < 0 ||
      static_cast<size_t>(field) >= db.types[static_cast<size_t>(type)].fieldCodes.size())
    return 0;
  return db.types[static_cast<size_t>(type)].fieldCodes[static_cast<size_t>(field)];
}

// The database cell ranges of the VariableId.
constexpr int32_t kUserDbFirst = 1000000000;
constexpr int32_t kUserDbLast = 1099999999;
constexpr int32_t kVariableDbFirst = 1100000000;
constexpr int32_t kVariableDbLast = 1199999999;
constexpr int32_t kSystemDbFirst = 1300000000;
constexpr int32_t kSystemDbLast = 1399999999;

struct DatabaseCell {
  bool valid = false;  // the id lies in one of the three cell ranges
  int type = 0;
  int data = 0;
  int field = 0;
};

inline DatabaseCell DecomposeDatabaseId(int32_t id) {
  int32_t base = 0;
  if (id >= kUserDbFirst && id <= kUserDbLast) base = kUserDbFirst;
  else if (id >= kVariableDbFirst && id <= kVariableDbLast) base = kVariableDbFirst;
  else if (id >= kSystemDbFirst && id <= kSystemDbLast) base = kSystemDbFirst;
  else return {};
  const int32_t rest = id - base;
  return {true, rest / 1000000, (rest % 1000000) / 100, rest % 100};
}

struct Game_Character;
struct Game_Variables;
// The character that information ids name: map event e, or the player (0) / party
// member m; null when there is none.
Game_Character* VariableStoreEventTarget(int eventId);
Game_Character* VariableStorePartyTarget(int member);
// Map M of map-event self variables; consumes the one-shot override.
int VariableStoreMap(Game_Variables& store);
// The database a cell id names (the given variable database for the variable range).
Database& VariableStoreDatabase(int32_t id, Database* variableDatabase);

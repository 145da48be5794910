// What the variable store reaches in its neighbours: the three databases and the
// number of common events. Used by the store's own sources only.
#pragma once

#include <cstdint>
#include <string>

#include "gamedata/database.h"
#include "gamedata/records.h"
#include "gamedata/variable_id.h"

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
constexpr int32_t kUserDbFirst = variable_id::kUserDatabaseFirst;
constexpr int32_t kUserDbLast = variable_id::kUserDatabaseLast;
constexpr int32_t kVariableDbFirst = variable_id::kVariableDatabaseFirst;
constexpr int32_t kVariableDbLast = variable_id::kVariableDatabaseLast;
constexpr int32_t kSystemDbFirst = variable_id::kSystemDatabaseFirst;
constexpr int32_t kSystemDbLast = variable_id::kSystemDatabaseLast;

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

// The character an information id names: map event `number` on the current map, or
// (party) the player (0) or party member `number`.
struct CharacterRef {
  bool party = false;
  int number = 0;
};

// What the store reads and changes on the map: the current map's number and the
// characters that information ids and graphic-name strings address. Registered by the
// map (RegisterMapHooks); until then no map is loaded (number -1) and no character
// exists, so reads answer their "none" values and writes do nothing.
struct MapVariableHooks {
  int (*currentMapNumber)() = nullptr;
  bool (*characterExists)(CharacterRef who) = nullptr;
  // Information k (0 to 8) of an existing character: half-tile x, y, then x, y in
  // quarter tiles, altitude, image number, direction, pixel offsets x and y.
  int32_t (*readCharacterInfo)(CharacterRef who, int k) = nullptr;
  // Writes information k of an existing character, with its effects on the character.
  void (*writeCharacterInfo)(CharacterRef who, int k, int32_t value) = nullptr;
  std::string (*characterGraphic)(CharacterRef who) = nullptr;
  // Gives an existing character a new graphic (a map event refreshes its page first)
  // and has the screen reload the character graphics.
  void (*setCharacterGraphic)(CharacterRef who, const std::string& name) = nullptr;
};
// Installs the hooks; a null member keeps (or restores) its default.
void SetMapVariableHooks(const MapVariableHooks& hooks);
extern MapVariableHooks MapVariables;  // the installed table, never with a null member

struct Game_Variables;
// Map M of map-event self variables; consumes the one-shot override.
int VariableStoreMap(Game_Variables& store);
// The database a cell id names (the given variable database for the variable range).
Database& VariableStoreDatabase(int32_t id, Database* variableDatabase);

// The process-wide name indexes of the three databases.
#include "gamedata/database.h"
#include "foundation/game_state_reset.h"

// Indexed by name slot, which DatabaseBySlot turns into a database; each map takes a type name to
// its number.
std::unordered_map<std::string, int> TypeNameIndex[3];
// Per slot, one map per type from data name to data number; AdjustDataNameIndex marks removed
// entries with -1.
std::vector<std::unordered_map<std::string, int>> DataNameIndex[3];
std::vector<std::unordered_map<std::string, int>> FieldNameIndex[3];
// Per slot, each type's ResolveNameSource result, filled by the full build.
std::unordered_map<int, int> NameSourceByType[3];

// Any slot other than the system and user slots, an out-of-range one included, falls to the
// variable database.
Database& DatabaseBySlot(int slot) {
  switch (slot) {
    case kSystemNameSlot: return SystemDatabase;
    case kUserNameSlot: return UserDatabase;
    default: return VariableDatabase;
  }
}

void BuildDatabaseNameIndex() {
  // The links are set before any name is read, because DataName and ResolveNameSource follow links
  // only on a linked database.
  for (Database* db : {&UserDatabase, &VariableDatabase, &SystemDatabase}) db->linked = true;
  // Every scan runs from the last number down, so the lowest number wins a name.
  for (int slot = 0; slot < 3; ++slot) {
    Database& db = DatabaseBySlot(slot);
    const int typeCount = db.TypeCount();
    TypeNameIndex[slot].clear();
    DataNameIndex[slot].assign(static_cast<size_t>(typeCount), {});
    FieldNameIndex[slot].assign(static_cast<size_t>(typeCount), {});
    for (int t = typeCount - 1; t >= 0; --t) {
      const std::string name = db.TypeName(t);
      TypeNameIndex[slot][name] = t;
      db.typeNameIndex[name] = t;
    }
  }
  // The data-name pass waits until every database's type-name index is full, because modes 100000
  // to 199999 find the linked type by name.
  for (int slot = 0; slot < 3; ++slot) {
    Database& db = DatabaseBySlot(slot);
    for (int t = db.TypeCount() - 1; t >= 0; --t) {
      auto& data = DataNameIndex[slot][t];
      for (int d = db.DataCount(t) - 1; d >= 0; --d) data[db.DataName(t, d, 0)] = d;
      auto& fields = FieldNameIndex[slot][t];
      for (int f = db.FieldCount(t) - 1; f >= 0; --f) fields[db.FieldName(t, f)] = f;
      NameSourceByType[slot][t] = db.ResolveNameSource(t, 0);
    }
  }
}

// Rebuilds only the variable database's data names; a negative type is ignored.
void RebuildDataNameIndex(int type) {
  Database& db = VariableDatabase;
  if (type < 0) return;
  auto& list = DataNameIndex[kVariableNameSlot];
  // The list grows only to types the database has (types added since the last full
  // build); a type number from a command never sizes it.
  if (static_cast<size_t>(type) >= list.size()) {
    if (type >= db.TypeCount()) return;
    list.resize(static_cast<size_t>(type) + 1);
  }
  auto& map = list[type];
  map.clear();
  // The downward scan again keeps the lowest number for a repeated name.
  for (int d = db.DataCount(type) - 1; d >= 0; --d) map[db.DataName(type, d, 0)] = d;
}

// Keeps the numbers right after change entries are inserted (positive) or removed (negative) at
// position. With change -2 at 3, numbers 3 and 4 become -1 and 7 becomes 5; with +2 at 3, 3
// becomes 5.
void AdjustDataNameIndex(int slot, int type, int position, int change) {
  if (slot < 0 || slot > 2 || type < 0 || change == 0) return;
  auto& list = DataNameIndex[slot];
  if (static_cast<size_t>(type) >= list.size()) return;
  // Widened to 64 bits so that position + n and v + change cannot overflow an int.
  const int64_t n = change < 0 ? -static_cast<int64_t>(change) : change;
  for (auto& entry : list[type]) {
    const int64_t v = entry.second;
    if (change > 0) {
      if (v >= position) entry.second = static_cast<int>(v + change);
    } else if (v >= position && v < position + n) {
      entry.second = -1;
    } else if (v >= position + n) {
      entry.second = static_cast<int>(v + change);
    }
  }
}

namespace {
const GameStateRegistrar kDatabaseNamesReset{"database names", [] {
  for (int slot = 0; slot < 3; ++slot) {
    TypeNameIndex[slot].clear();
    DataNameIndex[slot].clear();
    FieldNameIndex[slot].clear();
    NameSourceByType[slot].clear();
  }
}, game_state::Scope::kGameData};
}  // namespace

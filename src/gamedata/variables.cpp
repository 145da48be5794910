/*
 * Holds every integer that the game's commands address by one 32-bit id, and routes each id by
 * range to its storage. The storage is literal numbers, map-event self variables per map, ten
 * variable sets, common-event self rows, system variables, character information reached through
 * replaceable map hooks, and cells of three databases. GetVariable and SetVariable test database
 * ids first, and both consume the one-shot mapOverride through VariableStoreMap before handling
 * any other id. The free functions forward to the global LiveVariables. That store starts without
 * database sizes and is rebuilt by ResetVariableStore once the databases and common events are
 * loaded.
 */
#include "gamedata/variables.h"
#include "foundation/game_state_reset.h"

#include <algorithm>
#include <climits>

#include "foundation/error_report.h"
#include "foundation/text_encoding.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/random.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_id.h"
#include "gamedata/variable_store_links.h"
#include "messages/message_table.h"

// Built with the BeforeStartUp constructor, so static initialisation sizes nothing from the
// databases or common events; the reset registered at the end of this file rebuilds it and binds
// it again.
Game_Variables LiveVariables{Game_Variables::BeforeStartUp{}};

namespace {

// Each common event gets 100 integer self slots and 5 text slots; Reset and the BeforeStartUp
// constructor size every row with these.
constexpr int kCommonSelfInts = 100;
constexpr int kCommonSelfStrings = 5;

// Passes its three texts to ReportError unchanged with the first flag set; callers here put the
// processing location second and usually leave the third empty.
void Report(const std::string& message, const std::string& detail, const std::string& location) {
  ReportError(true, message, detail, location);
}

}  // namespace

namespace {

// Defaults used until hooks are installed: map -1 makes map-event self writes drop and reads
// answer 0, and an absent character makes event information read 0 and party information read -1.
int NoMapNumber() { return -1; }
bool NoCharacter(CharacterRef) { return false; }
int32_t NoCharacterInfo(CharacterRef, int) { return 0; }
void IgnoreCharacterInfo(CharacterRef, int, int32_t) {}
std::string NoCharacterGraphic(CharacterRef) { return std::string(); }
void IgnoreCharacterGraphic(CharacterRef, const std::string&) {}

// Keeps every MapVariables member non-null, so callers never test a hook before calling it.
template <typename F>
F OrDefault(F given, F fallback) { return given != nullptr ? given : fallback; }

}  // namespace

MapVariableHooks MapVariables{NoMapNumber,         NoCharacter,        NoCharacterInfo,
                              IgnoreCharacterInfo, NoCharacterGraphic, IgnoreCharacterGraphic};

// Replaces all six hooks at once: a member left null in hooks returns to its default, even if an
// earlier call had set it.
void SetMapVariableHooks(const MapVariableHooks& hooks) {
  MapVariables.currentMapNumber = OrDefault(hooks.currentMapNumber, NoMapNumber);
  MapVariables.characterExists = OrDefault(hooks.characterExists, NoCharacter);
  MapVariables.readCharacterInfo = OrDefault(hooks.readCharacterInfo, NoCharacterInfo);
  MapVariables.writeCharacterInfo = OrDefault(hooks.writeCharacterInfo, IgnoreCharacterInfo);
  MapVariables.characterGraphic = OrDefault(hooks.characterGraphic, NoCharacterGraphic);
  MapVariables.setCharacterGraphic = OrDefault(hooks.setCharacterGraphic, IgnoreCharacterGraphic);
}

// The override serves exactly one lookup and is cleared here. GetVariable calls this for every
// non-database id, literals included, so any such read after setting mapOverride consumes it.
// Example: mapOverride 3 makes this call answer 3 and the next one ask the hook.
int VariableStoreMap(Game_Variables& store) {
  const int m = store.mapOverride >= 0 ? store.mapOverride : MapVariables.currentMapNumber();
  store.mapOverride = -1;
  return m;
}

// Called only with database ids: user and system ranges always go to their global databases, and
// every other id goes to the given variable database or else the global one.
Database& VariableStoreDatabase(int32_t id, Database* variableDatabase) {
  if (id >= kUserDbFirst && id <= kUserDbLast) return UserDatabase;
  if (id >= kSystemDbFirst && id <= kSystemDbLast) return SystemDatabase;
  return variableDatabase ? *variableDatabase : VariableDatabase;
}

// Reset runs after the binding is set, so a fresh store already sizes its sets and common self
// rows from the loaded databases.
Game_Variables::Game_Variables() : screenSound(SystemValues.liveRecord(), &LiveSystemSlots) { Reset(); }

// Ten empty sets and a single common self row of the usual sizes, so the store is usable before
// any database is loaded.
Game_Variables::Game_Variables(BeforeStartUp) : screenSound(SystemValues.liveRecord(), &LiveSystemSlots) {
  variableSets.resize(10);
  commonSelfVariables.assign(1, std::vector<int32_t>(kCommonSelfInts, 0));
  commonSelfStrings.assign(1, std::vector<std::string>(kCommonSelfStrings));
}

// Clears the tables and sizes them again; mapOverride and savedSeed return to their initial
// values.
void Game_Variables::Reset() {
  mapOverride = -1;
  savedSeed = 0;
  mapSelfVariables.clear();
  variableSets.clear();
  stringVariables.clear();
  commonSelfVariables.clear();
  commonSelfStrings.clear();
  // A negative common event count is treated as zero, leaving no common self rows.
  const int commonEvents = std::max(0, CommonEventCount());
  commonSelfVariables.assign(static_cast<size_t>(commonEvents), std::vector<int32_t>(kCommonSelfInts, 0));
  commonSelfStrings.assign(static_cast<size_t>(commonEvents), std::vector<std::string>(kCommonSelfStrings));
  variableSets.resize(10);
  // Set sizes come from system database types 14 to 23, one per set, read only when the system
  // database has at least 16 types; otherwise all ten sets stay empty. Example: 5000 entries in
  // type 14 give set 0 five thousand zeros.
  if (SystemDatabase.TypeCount() >= 16) {
    for (int i = 0; i < 10; ++i) {
      // A missing type answers -1: its set stays empty.
      const int count = SystemDatabase.DataCount(14 + i);
      if (count > 0) variableSets[static_cast<size_t>(i)].assign(static_cast<size_t>(count), 0);
    }
  }
}

// Database ids are tested first and an invalid cell reads 0. In the variable database range a
// given database is read as it is, while the global one may be grown first.
int32_t Game_Variables::GetVariable(int32_t id, Database* variableDatabase) {
  if (id >= kUserDbFirst) {
    const DatabaseCell cell = DecomposeDatabaseId(id);
    if (!cell.valid) return 0;
    if (id <= kVariableDbLast && id >= kVariableDbFirst) {
      if (variableDatabase) return variableDatabase->ReadInt(cell.type, cell.data, cell.field);
      // For game data older than version 319, reading past the variable database's data count
      // extends it to cell.data + 1 so the cell exists before ReadInt.
      if (GameDataVersion < 319 && VariableDatabase.DataCount(cell.type) <= cell.data)
        VariableDatabase.SetDataCount(cell.type, cell.data + 1);
      return VariableDatabase.ReadInt(cell.type, cell.data, cell.field);
    }
    return VariableStoreDatabase(id, nullptr).ReadInt(cell.type, cell.data, cell.field);
  }
  const int map = VariableStoreMap(*this);
  // This refusal comes after VariableStoreMap, so even a refused id consumes a pending map
  // override.
  if (id >= 1500000 && id <= 1599999) {
    Report(GetMessageText(L"読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"),
           FormatProcessingLocation(false), "");
    return 0;
  }
  // Every id below 1000000, negatives included, answers itself.
  if (id < 1000000) return id;
  if (id < 1500000) {
    // The map digit of the id is dropped; the map comes from VariableStoreMap. Example: 1100052
    // gives id % 100000 = 52, so self variable 2 of event 5 on the current map.
    const int e = (id % 100000) / 10;
    const int n = id % 10;
    // Nothing grows on read: a missing map, event or slot reads 0.
    if (map < 0 || static_cast<size_t>(map) >= mapSelfVariables.size()) return 0;
    const auto& events = mapSelfVariables[static_cast<size_t>(map)];
    if (static_cast<size_t>(e) >= events.size()) return 0;
    const auto& row = events[static_cast<size_t>(e)];
    return static_cast<size_t>(n) < row.size() ? row[static_cast<size_t>(n)] : 0;
  }
  const VariableAddress at = DecodeVariableId(id);
  if (at.kind == VariableKind::kCommonSelf) {
    const int c = at.set;
    const int n = at.index;
    // Slots 5 to 9 of a common event are its texts, so an integer read of them answers 0.
    if (n >= 5 && n <= 9) return 0;
    if (static_cast<size_t>(c) >= commonSelfVariables.size()) return 0;
    const auto& row = commonSelfVariables[static_cast<size_t>(c)];
    return static_cast<size_t>(n) < row.size() ? row[static_cast<size_t>(n)] : 0;
  }
  // Ids below the first variable-set id that are not common self variables read 0 without a
  // report.
  if (id < variable_id::kVariableSetFirst) return 0;
  if (at.kind == VariableKind::kVariableSet) {
    const int s = at.set;
    const int n = at.index;
    if (static_cast<size_t>(s) >= variableSets.size()) return 0;
    const auto& set = variableSets[static_cast<size_t>(s)];
    return static_cast<size_t>(n) < set.size() ? set[static_cast<size_t>(n)] : 0;
  }
  // Remaining ids up to 3999999, the string variables among them, are reported as unfit for an
  // integer read and answer -1.
  if (id <= 3999999) {
    Report(FormatMessageText(GetMessageText(L"「変数」呼び出し時の呼び出しIDが不適切です => ID %d"), id),
           FormatProcessingLocation(false), "");
    return -1;
  }
  // Ids from 4000000 to 7999999 read 0 without a report, as does every id past 9189999 below the
  // database ranges.
  if (id <= 7999999) return 0;
  if (id <= 8999999) {
    // Gives a value from 0 to n inclusive. Example: 8000006 takes Random(0) % 7, so 0 to 6; n is
    // at most 999999, so n + 1 cannot overflow.
    const uint32_t n = static_cast<uint32_t>(id - 8000000);
    return static_cast<int32_t>(Random(0) % (n + 1));
  }
  if (id <= 9099999) return GetSystemVariable(id - 9000000);
  // Event number and information index share the id: 9100123 reads item 3 of map event 12. Item 9
  // and missing events read 0.
  if (id <= 9179999) {
    const int k = id % 10;
    const CharacterRef who{false, (id - 9100000) / 10};
    if (!MapVariables.characterExists(who) || k == 9) return 0;
    return MapVariables.readCharacterInfo(who, k);
  }
  // Unlike map events, a missing party member reads -1; item 9 still reads 0.
  if (id <= 9189999) {
    const int k = id % 10;
    const CharacterRef who{true, (id - 9180000) / 10};
    if (!MapVariables.characterExists(who)) return -1;
    if (k == 9) return 0;
    return MapVariables.readCharacterInfo(who, k);
  }
  return 0;
}

// The watch line is logged before any check, so a write that is then refused still appears in the
// value watch. Ids that reach none of the branches below are ignored without a report.
void Game_Variables::SetVariable(int32_t id, int32_t value, Database* variableDatabase) {
  LogValWatchAssign(id, id, &value);
  if (id >= kUserDbFirst) {
    const DatabaseCell cell = DecomposeDatabaseId(id);
    if (!cell.valid) {
      Report(FormatMessageText(GetMessageText(L"格納先 %d 代入値 %d  変数処理:エラー、代入できません"), id, value),
             FormatProcessingLocation(false), "");
      return;
    }
    Database& db = VariableStoreDatabase(id, variableDatabase);
    // Unlike reads, database writes grow the data count to cell.data + 1 first, so writing past
    // the end adds data.
    if (db.DataCount(cell.type) <= cell.data) db.SetDataCount(cell.type, cell.data + 1);
    // The message reported depends on the database range of the id: user up to kUserDbLast,
    // variable up to kVariableDbLast, system beyond.
    if (!db.WriteInt(cell.type, cell.data, cell.field, value)) {
      const wchar_t* message =
          id <= kUserDbLast ? L"ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"
          : id <= kVariableDbLast ? L"可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"
                                  : L"システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました";
      Report(GetMessageText(message), FormatProcessingLocation(false),
             FormatMessageText(GetMessageText(L"格納先 %d"), id));
    }
    return;
  }
  const int map = VariableStoreMap(*this);
  if (id >= 1000000 && id <= 1499999) {
    // No map loaded and no override: there is no map to hold the value.
    if (map < 0) return;
    // Same decoding as the read side, but here the map table, the event list and the row all grow
    // as needed, new slots starting at 0.
    const size_t e = static_cast<size_t>((id % 100000) / 10);
    const size_t n = static_cast<size_t>(id % 10);
    if (static_cast<size_t>(map) >= mapSelfVariables.size()) mapSelfVariables.resize(static_cast<size_t>(map) + 1);
    auto& events = mapSelfVariables[static_cast<size_t>(map)];
    if (e >= events.size()) events.resize(e + 1);
    auto& row = events[e];
    if (n >= row.size()) row.resize(n + 1, 0);
    row[n] = value;
    return;
  }
  const VariableAddress at = DecodeVariableId(id);
  if (at.kind == VariableKind::kCommonSelf) {
    const int c = at.set;
    const int n = at.index;
    // Integer writes to text slots 5 to 9 are reported with the id; a common event past the table,
    // or an index past its row, is dropped silently.
    if (n >= 5 && n <= 9) {
      Report(GetMessageText(L"整数をコモンセルフの文字列域に代入しようとしました"),
             FormatProcessingLocation(false), IntToText(id));
      return;
    }
    if (static_cast<size_t>(c) >= commonSelfVariables.size()) return;
    auto& row = commonSelfVariables[static_cast<size_t>(c)];
    if (static_cast<size_t>(n) < row.size()) row[static_cast<size_t>(n)] = value;
    return;
  }
  if (at.kind == VariableKind::kVariableSet) {
    const int s = at.set;
    const int n = at.index;
    // A set missing after an old save counts as a full one.
    if (static_cast<size_t>(s) < variableSets.size() &&
        static_cast<size_t>(n) < variableSets[static_cast<size_t>(s)].size()) {
      variableSets[static_cast<size_t>(s)][static_cast<size_t>(n)] = value;
      return;
    }
    // The message names the size the set would need: writing entry 120 of set 0 asks for 121
    // entries; spare sets also give their number.
    const std::string detail =
        s == 0 ? FormatMessageText(GetMessageText(L"エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを%d個に増やしてください"), n + 1)
               : FormatMessageText(GetMessageText(L"エラー：以下の変数の保存領域が確保されていません、予備変数%dのサイズを%d個に増やしてください"), s, n + 1);
    Report(FormatProcessingLocation(false), detail, IntToText(id));
    return;
  }
  // System variable writes go through SetSystemVariable with the offset from 9000000.
  if (id >= 9000000 && id <= 9099999) {
    SetSystemVariable(id - 9000000, value);
    return;
  }
  // Writes to a missing character are dropped; the information index, 9 included, is passed to the
  // hook as id % 10.
  if (id >= 9100000 && id <= 9179999) {
    const CharacterRef who{false, (id - 9100000) / 10};
    if (MapVariables.characterExists(who)) MapVariables.writeCharacterInfo(who, id % 10, value);
    return;
  }
  if (id >= 9180000 && id <= 9189999) {
    const CharacterRef who{true, (id - 9180000) / 10};
    if (MapVariables.characterExists(who)) MapVariables.writeCharacterInfo(who, id % 10, value);
    return;
  }
}

// Hands out raw slot addresses without growing anything, so an unsized slot gives null. Database
// ids past the common self range use the database's IntCell, and variable sets are checked against
// their sizes. Common self slots need commonEventIndex >= 0, even when the id names its event
// directly.
int32_t* Game_Variables::IntPointer(int32_t id, int32_t commonEventIndex) {
  if (id > variable_id::kCommonSelfLast) {  // past the common self variables: the databases
    if (id < kUserDbFirst) return nullptr;
    const DatabaseCell cell = DecomposeDatabaseId(id);
    if (!cell.valid) return nullptr;
    return VariableStoreDatabase(id, nullptr).IntCell(cell.type, cell.data, cell.field);
  }
  const VariableAddress at = DecodeVariableId(id);
  if (at.kind == VariableKind::kVariableSet) {
    const size_t s = static_cast<size_t>(at.set);
    const size_t n = static_cast<size_t>(at.index);
    if (s < variableSets.size() && n < variableSets[s].size()) return &variableSets[s][n];
    return nullptr;
  }
  // 1600005 to 1600009 always give null, as do slots 5 to 9 in the direct form below.
  if (commonEventIndex < 0 || (id >= 1600005 && id <= 1600009)) return nullptr;
  if (IsPlainThisCommonSelfId(id)) {
    // The row comes from commonEventIndex, not from the id, and the slot is id % 100.
    const size_t c = static_cast<size_t>(commonEventIndex);
    const size_t n = static_cast<size_t>(id % 100);
    if (c < commonSelfVariables.size() && n < commonSelfVariables[c].size())
      return &commonSelfVariables[c][n];
    return nullptr;
  }
  if (at.kind == VariableKind::kCommonSelf) {
    const int n = at.index;
    if (n >= 5 && n <= 9) return nullptr;
    const size_t c = static_cast<size_t>(at.set);
    if (c < commonSelfVariables.size() && static_cast<size_t>(n) < commonSelfVariables[c].size())
      return &commonSelfVariables[c][static_cast<size_t>(n)];
    return nullptr;
  }
  return nullptr;
}

// Answers from the id alone except for database cells, where the field's type code decides: codes
// 1000 to 1999 count as integer fields, and a type or field beyond the database's counts does not.
bool IsNumericVariableId(int32_t id) {
  if (id >= 1600005 && id <= 1600009) return false;
  if (id >= 3000000 && id <= 3999999) return false;
  // Item 9 of map events and party members, which GetVariable answers 0 for without asking the
  // hook.
  if (id >= 9100000 && id <= 9199999 && id % 10 == 9) return false;
  if (id >= 9900000 && id <= 9999999) return false;
  if (DecodeVariableId(id).kind == VariableKind::kCommonSelf && id % 100 >= 5 && id % 100 <= 9) return false;
  if (id >= kUserDbFirst) {
    const DatabaseCell cell = DecomposeDatabaseId(id);
    // An id that does not decode to a cell counts as numeric; GetVariable reads such an id as 0.
    if (!cell.valid) return true;
    const Database& db = VariableStoreDatabase(id, nullptr);
    if (cell.type >= db.TypeCount() || cell.field >= db.FieldCount(cell.type)) return false;
    const int code = DatabaseFieldCodeOf(db, cell.type, cell.field);
    return code >= 1000 && code <= 1999;
  }
  return true;
}

// Each free function forwards to LiveVariables with the same arguments.
int32_t GetVariable(int32_t id, Database* variableDatabase) {
  return LiveVariables.GetVariable(id, variableDatabase);
}
void SetVariable(int32_t id, int32_t value, Database* variableDatabase) {
  LiveVariables.SetVariable(id, value, variableDatabase);
}
StringRead GetStringVariable(int32_t id, Database* variableDatabase) {
  return LiveVariables.GetStringVariable(id, variableDatabase);
}
void SetStringVariable(int32_t id, const std::string& text, Database* variableDatabase) {
  LiveVariables.SetStringVariable(id, text, variableDatabase);
}
void SetStringVariable(int32_t id, std::string&& text, Database* variableDatabase) {
  LiveVariables.SetStringVariable(id, std::move(text), variableDatabase);
}

// The assignment keeps LiveVariables' own binding, since SystemRecordBinding's assignment leaves
// its target as it is; only the tables come from the new store.
void ResetVariableStore() { LiveVariables = Game_Variables(); }

namespace {
// On a registered game-state reset the live store returns to its pre-start-up shape instead of
// reading the databases.
const GameStateRegistrar kVariablesReset{"variables", [] {
  LiveVariables = Game_Variables(Game_Variables::BeforeStartUp{});
  // The live store is made before the display registers its record: bind it now.
  LiveVariables.screenSound.Bind(SystemValues.liveRecord(), &LiveSystemSlots);
}};
}  // namespace

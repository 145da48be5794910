// The variable store: every value that commands, text codes, page conditions and
// save-file commands read or write is addressed by one 32-bit VariableId.
//
// Address map (ranges inclusive):
//   below 1000000                 the literal number itself
//   1000000 - 1499999             self variable n of map event e on map M
//   1500000 - 1599999             old form of common self variables: refused
//   2000000 - 2999999             entry n of variable set s (0 normal, 1-9 spare)
//   3000000 - 3999999             string variable n
//   8000000 - 8999999             a random number from 0 to n
//   9000000 - 9099999             system variable n
//   9100000 - 9179999             information k of map event e
//   9180000 - 9189999             information k of the player (0) or party member m
//   9900000 - 9999999             system string n
//   15000000 - 15999999           self variable n of common event c (5-9 are strings)
//   1000000000 - 1099999999       a cell of the user database
//   1100000000 - 1199999999       a cell of the variable database
//   1300000000 - 1399999999       a cell of the system database
//   everything else               nothing
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gamedata/string_read.h"

struct Game_ScreenSound;
struct SystemSlots;
class SaveSync;
class Database;

// The screen-and-sound record and the system-value slots that a store's system variables
// read and write: the live game's, or a snapshot's. The binding belongs to the store
// object, not to its values: a copy starts unbound (its system variables read 0 and ignore
// writes until Bind), and an assignment keeps the target's own binding, so that a snapshot
// never writes into the live game and the live store stays bound when it is made afresh.
class SystemRecordBinding {
 public:
  SystemRecordBinding() = default;
  SystemRecordBinding(Game_ScreenSound* record, SystemSlots* slots) : record_(record), slots_(slots) {}
  SystemRecordBinding(const SystemRecordBinding&) {}
  SystemRecordBinding& operator=(const SystemRecordBinding&) { return *this; }
  void Bind(Game_ScreenSound* record, SystemSlots* slots) {
    record_ = record;
    slots_ = slots;
  }
  Game_ScreenSound* Record() const { return record_; }
  SystemSlots* Slots() const { return slots_; }

 private:
  Game_ScreenSound* record_ = nullptr;
  SystemSlots* slots_ = nullptr;
};

struct Game_Variables {
  // Not saved; see SystemRecordBinding.
  SystemRecordBinding screenSound;
  int32_t mapOverride = -1;  // one-shot map number for map-event self variables; -1 none
  std::vector<std::vector<std::vector<int32_t>>> mapSelfVariables;  // [map][event][n]
  std::vector<std::vector<int32_t>> variableSets;          // ten sets: 0 normal, 1-9 spare
  std::vector<std::string> stringVariables;                // UTF-8, grown on write
  std::vector<std::vector<int32_t>> commonSelfVariables;   // per common event, 100
  std::vector<std::vector<std::string>> commonSelfStrings; // per common event, 5
  std::unordered_map<int32_t, uint8_t> unexpandedStrings;  // stored without expanding
  // The random seed of the save this store was last read from (a write takes the live
  // generator's): a replay load starts its playback from it.
  uint32_t savedSeed = 0;

  // Empty tables, bound to the live screen-and-sound record and system-value slots, then
  // Reset. Reads the databases and the common events: the start-up routine makes the live
  // store afresh once they are loaded.
  Game_Variables();
  struct BeforeStartUp {};
  // The global store's own construction: like Reset with no databases and one common
  // event, touching no other global.
  explicit Game_Variables(BeforeStartUp);

  Game_Variables(const Game_Variables&) = default;
  Game_Variables& operator=(const Game_Variables&) = default;
  Game_Variables(Game_Variables&&) = default;
  Game_Variables& operator=(Game_Variables&&) = default;

  void Reset();

  // Numbers. A given variable database replaces the variable database for
  // 1100000000 - 1199999999.
  int32_t GetVariable(int32_t id, Database* variableDatabase = nullptr);
  void SetVariable(int32_t id, int32_t value, Database* variableDatabase = nullptr);
  // Texts. A read answers the stored text where it lies (gamedata/string_read.h); a write
  // of the empty text to a slot past its table leaves the table as it is.
  StringRead GetStringVariable(int32_t id, Database* variableDatabase = nullptr);
  void SetStringVariable(int32_t id, const std::string& text, Database* variableDatabase = nullptr);
  void SetStringVariable(int32_t id, std::string&& text, Database* variableDatabase = nullptr);
  // The integer slot an id names, for the common-event speed-up pass; null for none.
  // Valid until the table it points into next grows or the store is replaced.
  int32_t* IntPointer(int32_t id, int32_t commonEventIndex);

  // System variables 9000000 + n (see gamedata/system_values.h).
  void SetSystemVariable(int n, int32_t value);
  int32_t GetSystemVariable(int n);

  // The store's save section (variable_save.cpp): Sync reads or writes it, each field
  // once; restoreSeed: the random seed read becomes the generator's.
  void Sync(SaveSync& s, bool restoreSeed);
  bool WriteToSave() const;
  void ReadFromSave(bool restoreSeed);
  bool SyncMapSelfVariables(SaveSync& s);
  bool SyncSetsAndStrings(SaveSync& s);
  bool SyncCommonSelf(SaveSync& s);
  void SyncUnexpandedStrings(SaveSync& s);

  // Value watch: one debug line for each watched id from first to last (the value
  // given, or else read from this store), and one for a text written to a watched id.
  void LogValWatchAssign(int32_t first, int32_t last, const int32_t* value = nullptr);
  void LogValWatchText(int32_t id, const std::string& text);
};

extern Game_Variables LiveVariables;

// False for ids that name texts (string variables, system strings, common self
// strings, graphic names, string database fields) or database cells that hold no
// integer; true for every other id.
bool IsNumericVariableId(int32_t id);

// The same operations on the live store.
int32_t GetVariable(int32_t id, Database* variableDatabase = nullptr);
void SetVariable(int32_t id, int32_t value, Database* variableDatabase = nullptr);
StringRead GetStringVariable(int32_t id, Database* variableDatabase = nullptr);
void SetStringVariable(int32_t id, const std::string& text, Database* variableDatabase = nullptr);
void SetStringVariable(int32_t id, std::string&& text, Database* variableDatabase = nullptr);

// Start-up step: makes the live store afresh, after the databases and the common events
// are loaded, so that the set sizes and the common self rows follow them.
void ResetVariableStore();

// The three databases of a game (user, variable, system): records, reading and
// writing by type, data and field number, names, loading, name indexes, CSV files
// and the variable database's save section.
//
// Every operation takes type, data and field numbers counted from 0 and checks them
// before it touches a row: a number outside the database never reaches a vector.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gamedata/records.h"

// Field codes: 1000+k an integer field (value k of DatabaseRow::ints), 2000+k a
// string field (value k of DatabaseRow::strings); any other code holds no value.
constexpr int kDatabaseIntFieldBase = 1000;
constexpr int kDatabaseStringFieldBase = 2000;
constexpr int kDatabaseMaxFields = 100;
// Rows of one stored database over all its types: a damaged file that claims more is
// refused before anything is allocated (a type without value fields stores no bytes
// per row, so its row count alone cannot be checked against the file).
constexpr int32_t kDatabaseMaxTotalRows = 1 << 20;
inline bool IsIntFieldCode(int code) { return code >= 1000 && code <= 1999; }
inline bool IsStringFieldCode(int code) { return code >= 2000 && code <= 2999; }

struct DatabaseRow {
  IntList ints;
  StringList strings;
  WideStringList wideStrings;  // wide copies; kept and copied only
};
using DatabaseRowList = std::vector<DatabaseRow>;

struct DatabaseType {
  IntList fieldCodes;
  DatabaseRowList rows = DatabaseRowList(1);
  int reservedWord = -2;
  int dataIdMode = 0;
  std::string name;
  std::wstring wideName;
};
using DatabaseTypeList = std::vector<DatabaseType>;

struct DatabaseTypeInfo {
  std::string typeName;
  std::string memo;
  std::wstring wideTypeName;
  std::wstring wideMemo;
  StringList dataNames = StringList(1);
  WideStringList wideDataNames;
  StringList fieldNames;
  WideStringList wideFieldNames;
  ByteList fieldFlags = ByteList(kDatabaseMaxFields, 0);
  StringList fieldTexts = StringList(1);
  WideStringList wideFieldTexts;
  StringTable fieldStringLists = StringTable(1);
  WideStringTable wideFieldStringLists;
  IntTable fieldIntLists = IntTable(1);
  IntList fieldDefaults = IntList(1, 0);
  int extra = 0;
};
using DatabaseTypeInfoList = std::vector<DatabaseTypeInfo>;

class SaveSync;

// DatabaseKind: 0 user, 1 variable, 2 system.
enum DatabaseKind { kUserDatabaseKind = 0, kVariableDatabaseKind = 1, kSystemDatabaseKind = 2 };

class Database {
 public:
  // Copies are whole and independent: a database holds no pointer to another one (the
  // linked name modes look up the game's databases through DatabaseBySlot).

  bool keepsTypeInfo = true;
  int kind = kVariableDatabaseKind;
  // Set by BuildDatabaseNameIndex: the linked name modes follow the game's databases.
  bool linked = false;
  DatabaseTypeList types;
  DatabaseTypeInfoList typeInfos;
  std::unordered_map<std::string, int> typeNameIndex;
  uint8_t scrambleSeed = 0;

  // ---- Reading -----------------------------------------------------------------
  int TypeCount() const { return static_cast<int>(types.size()); }
  int DataCount(int type) const;   // -1 for a type outside the database
  int FieldCount(int type) const;  // 0 for a type outside the database
  // The integer cell for direct use, or nullptr (bad numbers or not an integer field).
  // Valid until the next change of the type's rows or fields, or of the database.
  int* IntCell(int type, int data, int field);
  int ReadInt(int type, int data, int field);
  std::string ReadString(int type, int data, int field, std::string* copyTarget = nullptr);
  std::string TypeName(int type) const;
  std::string DataName(int type, int data, int depth = 0) const;
  std::string FieldName(int type, int field) const;
  int TypeNumberByName(const std::string& name) const;
  // The name of this database in messages ("Error DB" for a kind outside 0 to 2).
  std::string KindName() const;

  // ---- Writing -------------------------------------------------------------------
  // False, changing nothing, when a number lies outside the database or the field is
  // of the other kind. The variable database without types reports and answers true.
  bool WriteInt(int type, int data, int field, int value);
  bool WriteString(int type, int data, int field, std::string text);
  bool SetDataName(int type, int data, const std::string& name);
  void SetDataCount(int type, int count);
  void SetTypeCount(int count);
  // Gives the type n fields of the given kinds (1 integer, 2 string), renumbering the
  // codes in field order. The fitting goes by field: a field that keeps its kind keeps
  // its value, a new field or one whose kind changed takes its default (an empty text
  // for a string field); a value is never read as the other kind. False only for a
  // type outside the database or a negative n.
  bool AppendFields(int type, const ByteList& kinds, int n, const IntList& defaults);
  void InitializeData(int type, int data);

  // ---- Names -----------------------------------------------------------------------
  int ResolveNameSource(int type, int depth = 0) const;

  // ---- CSV -------------------------------------------------------------------------
  // path: relative to the game folder; the path rules apply before any folder or
  // file is made. Makes the folders of the path itself.
  bool ExportCsv(const std::string& path, int type, int first, int count, int gameDataVersion);
  void BuildCsvText(std::string& text, int type, int first, int count, int gameDataVersion);
  // The entries a file supplies from entry first on (at most maximum); with store, they
  // are written into the entries the type holds.
  int ImportCsv(const std::string& path, int type, int first, int maximum, bool store);
  // The import of the database CSV command, reading and parsing the file once: when first +
  // maximum reaches the data count, the type first grows to first + the entries the file
  // supplies (when that reaches the count); then the entries are filled. A missing file
  // counts as supplying none.
  int ImportCsvGrowing(const std::string& path, int type, int first, int maximum);
  int ParseCsv(std::string_view text, int type, int first, int maximum, bool store);

  // ---- Save section ----------------------------------------------------------------
  // The section (byte 111, type count, type records), read or written by one routine. A
  // read replaces the types and fits them to the game data; with reportMissing a section
  // without types is reported. False when the section is missing or damaged.
  bool SyncSave(SaveSync& s, bool reportMissing);
  bool ReadFromSave(bool reportMissing);
  // Writes the section at the SaveBuffer position, honouring its count-only flag.
  void WriteToSave() const;

  bool TypeUsable(int type) const {
    return type >= 0 && type < TypeCount() && type < static_cast<int>(typeInfos.size());
  }
  bool HasType(int type) const { return type >= 0 && type < TypeCount(); }

 private:
  void ReportMissingVariableDatabase() const;
  // Reading the save section: the read types replace these, named from the definition file.
  bool TakeSavedTypes(DatabaseTypeList savedTypes);
};

extern Database UserDatabase;      // "DataBase"
extern Database VariableDatabase;  // "CDataBase"
extern Database SystemDatabase;    // "SysDataBase"
// Set to 1 by a read or write that misses a type, data or field (after its own report);
// the interpreter's run loop names the command's place in a second report and clears it.
extern int DatabaseAccessErrorFlag;
extern int ProjectFormatNumber;    // 193 after a Database is constructed
extern int ProjectScrambleMode;    // how the variable database's ".project" is scrambled
extern uint8_t VariableProjectSeed;
// The ".project" texts of the variable database are UTF-8 (set by LoadDatabases).
extern int VariableProjectTextIsUtf8;
extern std::string DataLoaderText;

// Reading "CDataBase.project" during a save read failed: the game ends through the
// orderly shut-down path (the scene ends and the running events stop as well); the
// process exit code to use is 1.
extern bool DatabaseFatalShutdownRequested;

// What that failure asks of the display: endScene (the scene number becomes "the game is
// ending"); the running events stop through the frame's command budget. The default does
// nothing: the flag alone ends start-up.
struct DatabaseFailureHooks {
  void (*endScene)() = nullptr;
};
// Installs the non-null members; the null ones keep what is installed.
void SetDatabaseFailureHooks(const DatabaseFailureHooks& hooks);
// Puts the default back.
void ResetDatabaseFailureHooks();

bool InsertVariableDatabaseData(int type, int position, int count);
bool ParseDataNameCell(const std::string& cell, std::string& name);
void SortVariableDatabaseData(int order, int type, int first, int count, int field);

// ---- Loading and name indexes ------------------------------------------------------------
// DatabaseNameIndexSlot: 0 variable, 1 system, 2 user database.
enum DatabaseNameIndexSlot { kVariableNameSlot = 0, kSystemNameSlot = 1, kUserNameSlot = 2 };
extern std::unordered_map<std::string, int> TypeNameIndex[3];
extern std::vector<std::unordered_map<std::string, int>> DataNameIndex[3];
extern std::vector<std::unordered_map<std::string, int>> FieldNameIndex[3];
extern std::unordered_map<int, int> NameSourceByType[3];
Database& DatabaseBySlot(int slot);

// The name indexes above, per slot, are what the interpreter's database command calls
// DatabaseNameIndexes; NameSourceByType holds each type's effective data-name source.
extern IntList LoadedVariableDataCounts;
// The data count of every variable-database type as loaded (the interpreter's name for it).
inline IntList& InitialVariableDataCounts = LoadedVariableDataCounts;
extern IntTable LoadedVariableFieldKinds;
extern IntTable LoadedVariableFieldDefaults;

// Start-up steps: LoadDatabases(false), then BuildDatabaseNameIndex().
void LoadDatabases(bool keepVariable);
// Fills db from basePath + ".project" and basePath + ".dat" (basePath relative to the
// data folder). False, with a report, when a file is missing or damaged; db then holds
// no types.
bool LoadDatabaseFiles(Database& db, const std::string& basePath, const std::string& loaderText);
void BuildDatabaseNameIndex();
void RebuildDataNameIndex(int type);
void AdjustDataNameIndex(int slot, int type, int position, int change);

// ---- Stored records (layouts in docs/database-format.md) --------------------------------
// Readers of the database files over DataFileBuffer answer false on data that runs short
// or counts that the bytes left cannot hold.
bool ReadDatabaseRow(DatabaseRow& row, int intCount, int textCount);
// rowsLeft: rows the database may still take (start at kDatabaseMaxTotalRows); each
// record takes its rows from it and is refused when they do not fit.
bool ReadDatabaseTypeRecord(DatabaseType& type, int32_t& rowsLeft);
bool ReadDatabaseTypeInfoRecord(DatabaseTypeInfo& info);
// The whole files, as bytes (the builder tool and tests write them).
struct DatabaseFileOptions {
  bool textIsUtf8 = true;
  int scrambleMode = 0;
  uint8_t scrambleSeed = 0;
};
std::vector<uint8_t> BuildDatabaseProjectFile(const Database& db, const DatabaseFileOptions& options);
std::vector<uint8_t> BuildDatabaseDataFile(const Database& db, const DatabaseFileOptions& options);
// XORs bytes with the C runtime generator's stream (state * 214013 + 2531011).
void ScrambleProjectBytes(uint8_t* bytes, size_t size, uint32_t seed);

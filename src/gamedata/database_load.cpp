// Loading the three databases from the basic-data folder, and the loaded layout of the
// variable database.
#include <vector>
#include "foundation/game_state_reset.h"

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "gamedata/data_file.h"
#include "gamedata/database.h"
#include "gamedata/database_internal.h"
#include "messages/message_table.h"

std::string DataLoaderText;
// Row count of each variable-database type as loaded, filled by LoadDatabases and cleared on a
// game-data reset.
IntList LoadedVariableDataCounts;
// Per variable type, each field's code divided by 1000; a field code of 1005, for example, is
// stored as 1.
IntTable LoadedVariableFieldKinds;
// Per variable type, each field's default from its type-information record, or 0 when that record
// or entry is absent.
IntTable LoadedVariableFieldDefaults;

namespace {

// Both halves of the system message come from the message table; the key is a format whose one %s
// takes the shown path.
void ShowLoadFailure(const wchar_t* key, const std::string& shownPath) {
  ShowSystemMessage(GetMessageText(L"読み込みエラー"), MessageF(key, shownPath.c_str()));
}

void ShowMissing(const std::string& shownPath) {
  ShowLoadFailure(L"データベースファイル\n%sが\nありませんでした", shownPath);
}

void ShowDamaged(const std::string& shownPath) {
  ShowLoadFailure(L"データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。", shownPath);
}

// Gives every type one type-information record with one data name per row and one
// field name and one default per field.
void NormalizeTypeInfos(Database& db) {
  db.typeInfos.resize(db.types.size());
  for (size_t t = 0; t < db.types.size(); ++t) {
    DatabaseTypeInfo& info = db.typeInfos[t];
    const size_t fields = db.types[t].fieldCodes.size();
    info.dataNames.resize(db.types[t].rows.size());
    info.fieldNames.resize(fields);
    // Sizes that already fit keep their names and defaults; surplus entries are cut off and new
    // defaults start at 0.
    info.fieldDefaults.resize(fields, 0);
  }
}

}  // namespace

// Reads basePath.dat, then basePath.project, from the data folder. On any failure the problem is
// reported once and false is answered, with db's types and infos left empty: they are cleared
// before the reads and assigned only at the end.
bool LoadDatabaseFiles(Database& db, const std::string& basePath, const std::string& loaderText) {
  (void)loaderText;
  const std::string dataName = basePath + ".dat";
  const std::string projectName = basePath + ".project";
  std::vector<uint8_t> dataBytes, projectBytes;
  db.types.clear();
  db.typeInfos.clear();
  // A file over its limit or damaged has been reported by the read: it is not missing.
  if (const BoundedReadResult read = ReadGameFileResult(DataFolderPath + dataName, dataBytes, ReadKind::kDatabase);
      read != BoundedReadResult::kRead) {
    if (!ReportedByRead(read)) ShowMissing(DataFolderName + dataName);
    return false;
  }
  if (const BoundedReadResult read =
          ReadGameFileResult(DataFolderPath + projectName, projectBytes, ReadKind::kDatabase);
      read != BoundedReadResult::kRead) {
    if (!ReportedByRead(read)) ShowMissing(DataFolderName + projectName);
    return false;
  }

  // DataFileBuffer is shared state, attached in turn to the .dat bytes, the .project bytes and the
  // .dat bytes again while the guard lives.
  DataFileStateGuard guard;
  dbdetail::DataFileHeader header;
  DataFileBuffer.Attach(dataBytes);
  if (!dbdetail::ReadDataFileHeader(header)) {
    ShowDamaged(DataFolderName + dataName);
    return false;
  }
  // The header reader leaves the position just past the header; it is kept so the type records can
  // be read after the buffer has been switched to the project file.
  const int typesAt = DataFileBuffer.position;
  DataTextIsUtf8 = header.textIsUtf8 ? 1 : 0;

  // The project bytes are unscrambled in place before parsing, with the seed from the .dat header,
  // so the header must be read first.
  if (dbdetail::ProjectIsScrambled(header.scrambleMode, header.scrambleSeed)) {
    ScrambleProjectBytes(projectBytes.data(), projectBytes.size(), header.scrambleSeed);
  }
  DatabaseTypeInfoList infos;
  DataFileBuffer.Attach(projectBytes);
  if (!dbdetail::ReadTypeInfoRecords(infos)) {
    ShowDamaged(DataFolderName + projectName);
    return false;
  }

  DatabaseTypeList types;
  DataFileBuffer.Attach(dataBytes);
  DataFileBuffer.position = typesAt;
  if (!dbdetail::ReadTypeRecords(types)) {
    ShowDamaged(DataFolderName + dataName);
    return false;
  }

  // The results are moved into db only after all three reads succeed, so a failure never leaves a
  // half-loaded database.
  db.types = std::move(types);
  db.typeInfos = std::move(infos);
  NormalizeTypeInfos(db);
  db.keepsTypeInfo = true;
  db.scrambleSeed = header.scrambleSeed;
  // Only the variable database's header sets these process-wide values; the other two databases
  // leave them as they were.
  if (db.kind == kVariableDatabaseKind) {
    ProjectScrambleMode = header.scrambleMode;
    VariableProjectTextIsUtf8 = header.textIsUtf8 ? 1 : 0;
  }
  return true;
}

// Load failures are reported inside LoadDatabaseFiles and not passed on, so a database that failed
// to load stays empty.
void LoadDatabases(bool keepVariable) {
  ProjectFormatNumber = 193;
  SystemDatabase = Database();
  UserDatabase = Database();
  UserDatabase.kind = kUserDatabaseKind;
  SystemDatabase.kind = kSystemDatabaseKind;
  LoadDatabaseFiles(SystemDatabase, BasicDataFolderName + "SysDataBase", DataLoaderText);
  LoadDatabaseFiles(UserDatabase, BasicDataFolderName + "DataBase", DataLoaderText);

  // The BGM, BGS and sound-effect lists get ten spare entries each.
  for (int t = 1; t <= 3; ++t) SystemDatabase.SetDataCount(t, SystemDatabase.DataCount(t) + 10);
  // With keepVariable the variable database and its loaded-layout lists are left exactly as they
  // were.
  if (keepVariable) return;

  VariableDatabase = Database();
  VariableDatabase.kind = kVariableDatabaseKind;
  LoadDatabaseFiles(VariableDatabase, BasicDataFolderName + "CDataBase", DataLoaderText);

  // Copied after loading, so the global follows the variable database's own header.
  VariableProjectSeed = VariableDatabase.scrambleSeed;
  const size_t typeCount = VariableDatabase.types.size();
  LoadedVariableFieldKinds.assign(typeCount, IntList());
  LoadedVariableFieldDefaults.assign(typeCount, IntList());
  LoadedVariableDataCounts.clear();
  for (size_t t = 0; t < typeCount; ++t) {
    const DatabaseType& type = VariableDatabase.types[t];
    LoadedVariableDataCounts.push_back(static_cast<int>(type.rows.size()));
    // The bounds checks give 0 for any field that has no recorded default.
    const IntList* defaults =
        t < VariableDatabase.typeInfos.size() ? &VariableDatabase.typeInfos[t].fieldDefaults : nullptr;
    for (size_t f = 0; f < type.fieldCodes.size(); ++f) {
      LoadedVariableFieldKinds[t].push_back(type.fieldCodes[f] / 1000);
      LoadedVariableFieldDefaults[t].push_back(defaults && f < defaults->size() ? (*defaults)[f] : 0);
    }
  }
}

namespace {
const GameStateRegistrar kDatabaseLoaderReset{"database loader", [] {
  DataLoaderText.clear();
  LoadedVariableDataCounts.clear();
  LoadedVariableFieldKinds.clear();
  LoadedVariableFieldDefaults.clear();
}, game_state::Scope::kGameData};
}  // namespace

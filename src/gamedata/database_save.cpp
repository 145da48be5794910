// The variable database's save section, read and written by one routine
// (foundation/save_sync.h): the byte 111, the type count, then each type record. A read
// is fitted to the layout of the game data as loaded.
#include <algorithm>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "gamedata/data_file.h"
#include "gamedata/database.h"
#include "gamedata/database_internal.h"
#include "gamedata/frame_state.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "foundation/save_buffer.h"
#include "foundation/save_sync.h"

namespace {

constexpr uint8_t kSectionMarker = 111;
// A stored type record takes at least 16 bytes.
constexpr size_t kMinTypeRecordBytes = 16;

void Nothing() {}
DatabaseFailureHooks failureHooks{Nothing};

// Rows of a type without value fields take no bytes; their count is capped instead.
constexpr int32_t kMaxEmptyRows = 65536;

// A text of the section, in the game-data code page when the save's texts are not UTF-8.
void Text(SaveSync& s, std::string& text) {
  if (s.Writing()) return s.Text(text);
  std::string read;
  s.Text(read);
  if (s.Ok()) text = SaveTextIsUtf8 ? std::move(read) : CodePageToUtf8KeepingEscapes(read, DataLocaleName());
}

// A row: its int values, then its texts, as many as the type's codes name. A short row
// saves zeros and empty texts.
void SyncRow(SaveSync& s, DatabaseRow& row, size_t ints, size_t texts) {
  if (s.Reading()) {
    row.ints.assign(ints, 0);
    row.strings.assign(texts, std::string());
  }
  // The int values lie in memory as the save holds them; a short row saves zeros for the
  // rest (a read row holds them all).
  const size_t held = std::min(row.ints.size(), ints);
  if (held) s.Bytes(row.ints.data(), 4 * held);
  for (size_t i = held; i < ints; ++i) s.Dropped(int32_t{0});
  for (size_t i = 0; i < texts; ++i) {
    std::string none;
    Text(s, i < row.strings.size() ? row.strings[i] : none);
  }
}

// Reading: every value field names a value inside its row.
bool CodesFitTheRow(const IntList& codes, int ints, int texts) {
  return std::none_of(codes.begin(), codes.end(), [&](int code) {
    return (IsIntFieldCode(code) && code % 1000 >= ints) || (IsStringFieldCode(code) && code % 1000 >= texts);
  });
}

// The rows of a type: their count, checked on reading against the bytes left, the cap for
// rows that take no bytes and the rows the database may still take (rowsLeft).
bool SyncRows(SaveSync& s, DatabaseType& type, int32_t& rowsLeft) {
  int ints = 0, texts = 0;
  dbdetail::CountFields(type, &ints, &texts);
  if (s.Reading() && !CodesFitTheRow(type.fieldCodes, ints, texts)) return s.Refuse();
  const size_t rowBytes = 4 * static_cast<size_t>(ints) + 4 * static_cast<size_t>(texts);
  int32_t rows = static_cast<int32_t>(type.rows.size());
  if (!s.Count(rows, rowBytes)) return false;
  if (s.Reading()) {
    if ((rowBytes == 0 && rows > kMaxEmptyRows) || rows > rowsLeft) return s.Refuse();
    rowsLeft -= rows;
    type.rows.assign(static_cast<size_t>(rows), DatabaseRow());
  }
  for (DatabaseRow& row : type.rows) SyncRow(s, row, static_cast<size_t>(ints), static_cast<size_t>(texts));
  return s.Ok();
}

// A type record: the field codes, the rows, the data-ID mode and the type's name.
bool SyncTypeRecord(SaveSync& s, DatabaseType& type, int32_t& rowsLeft) {
  int32_t fields = static_cast<int32_t>(type.fieldCodes.size());
  if (!s.Count(fields, 4)) return false;
  if (s.Reading()) {
    if (fields > kDatabaseMaxFields) return s.Refuse();
    type.fieldCodes.assign(static_cast<size_t>(fields), 0);
  }
  for (int& code : type.fieldCodes) s.Field(code);
  if (!SyncRows(s, type, rowsLeft)) return false;
  s.Field(type.dataIdMode);
  Text(s, type.name);
  return s.Ok();
}

// The definition file could not be read: the message box, then the game ends through
// the shut-down routine (queued save writes and "Game.ini" are still written there; see
// docs/departures.md).
void RequestFatalShutdown(const std::string& shownPath) {
  DxMessageBox(GetMessageText(L"読み込みエラー"),
               MessageF(L"データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください",
                        shownPath.c_str()));
  DatabaseFatalShutdownRequested = true;
  failureHooks.endScene();
  CommandsThisFrame = kFrameCommandLimit;
}

}  // namespace

void SetDatabaseFailureHooks(const DatabaseFailureHooks& hooks) {
  if (hooks.endScene != nullptr) failureHooks.endScene = hooks.endScene;
}

void ResetDatabaseFailureHooks() { failureHooks = {Nothing}; }

bool Database::SyncSave(SaveSync& s, bool reportMissing) {
  uint8_t marker = kSectionMarker;
  s.Field(marker);  // a reader takes any byte here
  DatabaseTypeList savedTypes;
  DatabaseTypeList& list = s.Writing() ? types : savedTypes;
  int32_t count = static_cast<int32_t>(list.size());
  s.Field(count);
  if (!s.Ok()) return false;
  if (s.Reading()) {
    if (reportMissing && count <= 0) {
      ReportError(true,
                  GetMessageText(L"セーブデータにDB情報が存在しません！\r\n ※「セーブデータへの書き込み」機能で新規作成されたデータにはDB情報は書き込まれません"),
                  FormatProcessingLocation(false), "");
      return false;
    }
    count = std::max(count, 0);
    if (static_cast<uint64_t>(count) > SaveBuffer.Remaining() / kMinTypeRecordBytes) return s.Refuse();
    savedTypes.resize(static_cast<size_t>(count));
  }
  int32_t rowsLeft = kDatabaseMaxTotalRows;
  for (DatabaseType& type : list)
    if (!SyncTypeRecord(s, type, rowsLeft)) return s.Refuse();
  return s.Writing() || TakeSavedTypes(std::move(savedTypes));
}

void Database::WriteToSave() const {
  SaveSync s = SaveSync::Writer();
  // Writing leaves every type as it is.
  const_cast<Database*>(this)->SyncSave(s, false);
}

bool Database::ReadFromSave(bool reportMissing) {
  SaveSync s = SaveSync::Reader();
  return SyncSave(s, reportMissing);
}

// The types read from a save, with the names of the definition file and the fields the
// game data defines now.
bool Database::TakeSavedTypes(DatabaseTypeList savedTypes) {
  const std::string projectName = BasicDataFolderName + "CDataBase.project";
  std::vector<uint8_t> project;
  if (!ReadGameFile(DataFolderPath + projectName, project, ReadKind::kDatabase)) {
    RequestFatalShutdown(DataFolderName + projectName);
    return false;
  }
  if (dbdetail::ProjectIsScrambled(ProjectScrambleMode, VariableProjectSeed)) {
    ScrambleProjectBytes(project.data(), project.size(), VariableProjectSeed);
  }
  DatabaseTypeInfoList infos;
  {
    DataFileStateGuard guard;
    DataFileBuffer.Attach(project);
    DataTextIsUtf8 = VariableProjectTextIsUtf8;
    if (!dbdetail::ReadTypeInfoRecords(infos)) {
      // A damaged definition file leaves the saved values without names.
      ReportError(true,
                  MessageF(L"データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。",
                           (DataFolderName + projectName).c_str()),
                  FormatProcessingLocation(false), "");
      infos.assign(savedTypes.size(), DatabaseTypeInfo());
    }
  }
  const size_t m = infos.size();
  for (size_t t = 0; t < m && t < savedTypes.size(); ++t) {
    infos[t].dataNames.resize(savedTypes[t].rows.size());
  }

  types = std::move(savedTypes);
  typeInfos = std::move(infos);

  if (!types.empty()) {
    if (static_cast<int>(m) > TypeCount()) SetTypeCount(static_cast<int>(m));
    // Fit each saved type to the fields the game data defines now.
    for (size_t t = 0; t < m && t < types.size() && t < LoadedVariableFieldKinds.size(); ++t) {
      const IntList& kinds = LoadedVariableFieldKinds[t];
      if (static_cast<int>(kinds.size()) <= FieldCount(static_cast<int>(t))) continue;
      ByteList kindBytes(kinds.begin(), kinds.end());
      static const IntList kNoDefaults;
      const IntList& defaults =
          t < LoadedVariableFieldDefaults.size() ? LoadedVariableFieldDefaults[t] : kNoDefaults;
      AppendFields(static_cast<int>(t), kindBytes, static_cast<int>(kinds.size()), defaults);
    }
  }
  return true;
}

// The variable database's save section: written with the snapshot, read back and fitted
// to the layout of the game data as loaded.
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

namespace {

constexpr uint8_t kSectionMarker = 111;
// A stored type record takes at least 16 bytes.
constexpr size_t kMinTypeRecordBytes = 16;

void Nothing() {}
DatabaseFailureHooks failureHooks{Nothing};

struct RowsThroughSaveBufferScope {
  RowsThroughSaveBufferScope() { RowsThroughSaveBuffer = true; }
  ~RowsThroughSaveBufferScope() { RowsThroughSaveBuffer = false; }
};

// The definition file could not be read: the message box, then the game ends through
// the shut-down routine (queued save writes and "Game.ini" are still written there).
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

void Database::WriteToSave() const {
  RowsThroughSaveBufferScope rows;
  SaveBuffer.WriteUInt8(kSectionMarker);
  SaveBuffer.WriteInt32(static_cast<int32_t>(types.size()));
  for (const DatabaseType& type : types) WriteDatabaseTypeRecord(type);
}

bool Database::ReadFromSave(bool reportMissing) {
  DatabaseTypeList savedTypes;
  {
    RowsThroughSaveBufferScope rows;
    uint8_t marker = 0;
    int32_t count = 0;
    if (!SaveBuffer.ReadUInt8(marker) || !SaveBuffer.ReadInt32(count)) return false;
    if (reportMissing && count <= 0) {
      ReportError(true,
                  GetMessageText(L"セーブデータにDB情報が存在しません！\r\n ※「セーブデータへの書き込み」機能で新規作成されたデータにはDB情報は書き込まれません"),
                  FormatProcessingLocation(false), "");
      return false;
    }
    if (count < 0) count = 0;
    if (static_cast<uint64_t>(count) > SaveBuffer.Remaining() / kMinTypeRecordBytes) {
      SaveBuffer.overrun = true;
      return false;
    }
    savedTypes.resize(static_cast<size_t>(count));
    int32_t rowsLeft = kDatabaseMaxTotalRows;
    for (DatabaseType& type : savedTypes) {
      if (!ReadDatabaseTypeRecord(type, rowsLeft)) {
        SaveBuffer.overrun = true;
        return false;
      }
    }
  }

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

#include "save/save_variables.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/message_lookup.h"
#include "foundation/pending_file_writes.h"
#include "foundation/save_buffer.h"
#include "gamedata/variable_id.h"
#include "save/save_manager.h"

namespace {

// Ids relative to the running event name nothing inside a save file.
bool RefusedForText(int32_t id) { return IsThisCommonSelfId(id); }
bool RefusedForNumber(int32_t id) { return RefusedForText(id) || IsThisMapSelfId(id); }

// Whether the file (or, when it does not exist, its folder) may be written; opens nothing.
bool MayWrite(const std::string& fullPath) {
  if (::access(fullPath.c_str(), F_OK) == 0) return ::access(fullPath.c_str(), W_OK) == 0;
  const std::filesystem::path folder = std::filesystem::path(fullPath).parent_path();
  return ::access(folder.c_str(), W_OK) == 0;
}

// Steps shared by both writers: the snapshot the change goes into, current, with the
// file written at once when it was not. `reported` is set when that write failed (and the
// failure was reported): the change is then not queued for another write of the file at the
// frame's end, which would report the same failure again for the same command.
SaveSnapshot* PrepareWrite(int slot, const std::string& name, SavePath& path, bool& reported) {
  reported = false;
  if (!BuildSavePath(slot, name, path)) return nullptr;
  SaveManager& m = LiveSaveManager;
  const bool wasCurrent = m.IsCurrent(path.key);
  LoadGame(slot, false, false, name);
  const bool isCurrent = m.IsCurrent(path.key);
  if (!isCurrent) m.SnapshotEntry(path.key) = SaveSnapshot{};
  if (!wasCurrent || !isCurrent) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path.fullPath).parent_path(), ec);
    // One report for one command: a file found unwritable here is reported here, and the
    // write that follows all the same reports nothing more.
    const bool mayWrite = MayWrite(path.fullPath);
    if (!mayWrite)
      ReportError(false,
                  LookUpMessage(L"エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください"),
                  path.fullPath, ProcessingLocation(false));
    reported = !m.WriteFile(mayWrite ? kSaveReportLocation : kSaveReportNone, path.fullPath);
  }
  return &m.Snapshot(path.key);
}

void FinishWrite(const SavePath& path, SaveSnapshot& snapshot, bool reported) {
  SaveManager& m = LiveSaveManager;
  snapshot.hasData = true;
  if (!reported) m.pendingSaveWrites[path.fullPath] = 1;
  m.missing[path.key] = false;
  m.current[path.key] = true;
}

}  // namespace

int32_t ReadSaveVariable(int slot, int32_t id, const std::string& name) {
  if (slot < 0 || RefusedForNumber(id)) return 0;
  SavePath path;
  if (!BuildSavePath(slot, name, path) || !LoadGame(slot, false, false, name)) return 0;
  SaveSnapshot& snapshot = LiveSaveManager.Snapshot(path.key);
  return snapshot.variables.GetVariable(id, &snapshot.variableDatabase);
}

std::string ReadSaveString(int slot, int32_t id, const std::string& name) {
  if (slot < 0) return LookUpMessage(L"ERROR -1番目以下のデータを読みに行っています");
  if (RefusedForText(id)) return std::string();
  SavePath path;
  if (!BuildSavePath(slot, name, path) || !LoadGame(slot, false, false, name)) return std::string();
  SaveSnapshot& snapshot = LiveSaveManager.Snapshot(path.key);
  return snapshot.variables.GetStringVariable(id, &snapshot.variableDatabase);
}

void WriteSaveVariable(int slot, int32_t id, int32_t value, const std::string& name) {
  if (RefusedForNumber(id)) return;
  SavePath path;
  bool reported = false;
  SaveSnapshot* snapshot = PrepareWrite(slot, name, path, reported);
  if (!snapshot) return;
  snapshot->variables.SetVariable(id, value, &snapshot->variableDatabase);
  FinishWrite(path, *snapshot, reported);
}

void WriteSaveString(int slot, int32_t id, const std::string& text, const std::string& name) {
  if (RefusedForText(id)) return;
  SavePath path;
  bool reported = false;
  SaveSnapshot* snapshot = PrepareWrite(slot, name, path, reported);
  if (!snapshot) return;
  snapshot->variables.SetStringVariable(id, text, &snapshot->variableDatabase);
  FinishWrite(path, *snapshot, reported);
}

void FlushQueuedSaveWrites() {
  SaveManager& m = LiveSaveManager;
  m.SettleEndedWrites();
  // Taken out first: a report made by a write flushes again, and finds nothing queued.
  std::vector<std::string> due;
  for (const auto& [path, pending] : m.pendingSaveWrites)
    if (pending == 1) due.push_back(path);
  m.pendingSaveWrites.clear();
  for (const std::string& path : due) m.WriteFile(kSaveReportFlush, path);
  m.pendingSaveWrites.clear();
}

void RegisterSaveHooks() {
  SetSaveFlushHook(FlushQueuedSaveWrites);
  SetSettleWritesHook([](const std::string& relativeName) { LiveSaveManager.SettleWritesTouching(relativeName); });
}

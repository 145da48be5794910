#include "save/save_variables.h"

#include <vector>

#include "foundation/message_lookup.h"
#include "foundation/pending_file_writes.h"
#include "foundation/save_buffer.h"
#include "foundation/string_helpers.h"
#include "gamedata/variable_id.h"
#include "save/save_file_access.h"
#include "save/save_manager.h"

namespace {

// Ids relative to the running event name nothing inside a save file.
bool RefusedForText(int32_t id) { return IsThisCommonSelfId(id); }
bool RefusedForNumber(int32_t id) { return RefusedForText(id) || IsThisMapSelfId(id); }

// Steps shared by both writers: the snapshot the change goes into, current, with the file
// written at once when it was not. Null when there is none to change: a file that stands at
// the name but cannot be read, or is not a save file at all, is reported and left as it is
// (never replaced by a fresh state), and a write at once that failed has been reported and
// leaves the snapshot to the file. Either way one report for the command, and nothing queued
// for the frame's end, which would report the same failure again.
SaveSnapshot* PrepareWrite(int slot, const std::string& name, SavePath& path) {
  if (!BuildSavePath(slot, name, path)) return nullptr;
  SaveManager& m = LiveSaveManager;
  const bool wasCurrent = m.IsCurrent(path.key);
  LoadGame(slot, false, false, name);
  const bool isCurrent = m.IsCurrent(path.key);
  if (!isCurrent) {
    if (LookAtSaveFile(path.fullPath) == SaveFileFound::kUnusable) {
      // The load has reported it, unless it was answered by a missing file kept in the cache.
      if (m.missing[path.key]) ReportUnusableSaveFile(path.fullPath);
      m.current[path.key] = false;
      return nullptr;
    }
    m.SnapshotEntry(path.key) = SaveSnapshot{};
  }
  if (!wasCurrent || !isCurrent) {
    if (!MakeSaveFolders(path.fullPath)) {
      ReportUnusableSaveFile(path.fullPath);
      return nullptr;
    }
    if (!m.WriteFile(kSaveReportLocation, path.fullPath)) {
      m.current[path.key] = false;
      return nullptr;
    }
  }
  return &m.Snapshot(path.key);
}

void FinishWrite(const SavePath& path, SaveSnapshot& snapshot) {
  SaveManager& m = LiveSaveManager;
  snapshot.hasData = true;
  m.pendingSaveWrites[path.fullPath] = 1;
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
  SaveSnapshot* snapshot = PrepareWrite(slot, name, path);
  if (!snapshot) return;
  snapshot->variables.SetVariable(id, value, &snapshot->variableDatabase);
  FinishWrite(path, *snapshot);
}

void WriteSaveString(int slot, int32_t id, const std::string& text, const std::string& name) {
  if (RefusedForText(id)) return;
  SavePath path;
  SaveSnapshot* snapshot = PrepareWrite(slot, name, path);
  if (!snapshot) return;
  snapshot->variables.SetStringVariable(id, text, &snapshot->variableDatabase);
  FinishWrite(path, *snapshot);
}

void FlushQueuedSaveWrites() {
  SaveManager& m = LiveSaveManager;
  m.SettleEndedWrites();
  // Taken out first: a report made by a write flushes again, and finds nothing queued.
  std::vector<std::string> due;
  for (const auto& [path, pending] : m.pendingSaveWrites)
    if (pending == 1) due.push_back(path);
  m.pendingSaveWrites.clear();
  // A change the file did not get is not answered by the snapshot: reads go to the file.
  for (const std::string& path : due)
    if (!m.WriteFile(kSaveReportFlush, path)) m.current[ToLowerAscii(path)] = false;
  m.pendingSaveWrites.clear();
}

void RegisterSaveHooks() {
  SetSaveFlushHook(FlushQueuedSaveWrites);
  SetSettleWritesHook([](const std::string& relativeName) {
    if (!SaveFolderLookUnderway()) LiveSaveManager.SettleWritesTouching(relativeName);
  });
}

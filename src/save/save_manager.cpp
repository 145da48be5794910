#include "save/save_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "foundation/atomic_file.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/message_lookup.h"
#include "foundation/paths.h"
#include "foundation/pending_file_writes.h"
#include "foundation/save_buffer.h"
#include "foundation/stale_temporaries.h"
#include "gamedata/basic_settings.h"
#include "gamedata/replay.h"
#include "gamedata/system_slots.h"
#include "save/save_buffer_scope.h"
#include "save/save_file_access.h"
#include "save/save_file_format.h"

SaveManager LiveSaveManager;
int SaveEncodingSetting = 0;

namespace {

SaveFreeSpaceFn freeSpaceProbe = nullptr;
SaveWriteProgressFn writeProgressProbe = nullptr;

uint64_t FileSystemFreeSpace(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return UINT64_MAX;  // let the write itself tell
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string LowerCased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string GameTitleText() { return GameBasicSettings.GameTitle ? *GameBasicSettings.GameTitle : std::string(); }

// One pass over an image: marker, header, body, marker, measured or written as the buffer
// is set.
template <typename WriteBodyFn>
void ImagePass(const std::string& title, WriteBodyFn writeBody) {
  SaveBuffer.overrun = false;
  SaveBuffer.position = 0;
  SaveBuffer.WriteUInt8(kSaveImageMarker);
  WriteSaveHeader(title);
  writeBody();
  SaveBuffer.WriteUInt8(kSaveImageMarker);
}

// The measured and written image of a body. The buffer is not cleared first: the second
// pass writes every byte of it. An empty image when the two passes differ or the image is
// too large.
template <typename WriteBodyFn>
SaveImage SerializeImage(WriteBodyFn writeBody) {
  const std::string title = GameTitleText();
  SaveBufferScope scope;
  SaveBuffer.countOnly = true;
  ImagePass(title, writeBody);
  const size_t measured = SaveBuffer.position;
  if (measured > kSaveImageLimit || SaveBuffer.overrun) return SaveImage{};
  std::shared_ptr<uint8_t[]> bytes = NewSaveImageBytes(measured);
  SaveBuffer.countOnly = false;
  SaveBuffer.Attach(bytes.get(), measured);
  ImagePass(title, writeBody);
  if (SaveBuffer.overrun || SaveBuffer.position != measured) return SaveImage{};
  return SaveImage{std::move(bytes), measured};
}

const GameStateRegistrar kSaveManagerReset{"save manager", [] {
  LiveSaveManager.Clear();
  SaveEncodingSetting = 0;
  freeSpaceProbe = nullptr;
  writeProgressProbe = nullptr;
}};

}  // namespace

bool NameSavePath(int slot, const std::string& name, SavePath& out) {
  std::string fileName = slot == 0 ? name : FormatMessageText("%s%.2i.sav", name.c_str(), slot);
  for (char& c : fileName)
    if (c == '\\') c = '/';
  // One file, one spelling: "Save//SaveData02.sav" is slot 2 of "Save/SaveData", and both
  // the path written and the key say so.
  std::string normal;
  if (fileName.empty() || !IsSafeRelativePath(fileName) || !NormalizeRelativePath(fileName, 0, normal) ||
      normal.empty())
    return false;
  out.fullPath = GameFolder + normal;
  out.key = LowerCased(out.fullPath);
  return true;
}

void SetLastSaveSlot(int slot) { LiveSystemSlots.value[kLastSaveSlotVariable] = slot; }

bool BuildSavePath(int slot, const std::string& name, SavePath& out) {
  return slot >= 0 && NameSavePath(slot, name, out);
}

void StartSaveManager() {
  // A save the process was killed in the middle of left its temporary file; the save itself
  // is whole (the old one or the new one).
  if (!GameFolder.empty()) {
    RemoveStaleTemporaryFiles(GameFolder + "Save/", ".sav");
  }
  SaveManager prepared;
  LiveSaveManager = std::move(prepared);
  SaveEncodingSetting = kPlayerSaveEncodingSetting;
}

SaveSnapshot& SaveManager::Snapshot(const std::string& key) {
  SaveSnapshot& snapshot = SnapshotEntry(key);
  snapshot.ReadPendingImage();
  return snapshot;
}

SaveSnapshot& SaveManager::SnapshotEntry(const std::string& key) {
  std::unique_ptr<SaveSnapshot>& slot = snapshotCache[key];
  if (!slot) slot = std::make_unique<SaveSnapshot>();
  return *slot;
}

bool SaveManager::IsCurrent(const std::string& key) const {
  auto it = current.find(key);
  return it != current.end() && it->second;
}

void SaveManager::Clear() {
  // Each lane waits for its worker; one whose write does not end is let go instead, so that
  // a return to the title never hangs on it.
  const SaveWriteLane::Clock::time_point waitBegan = SaveWriteLane::Clock::now();
  for (auto& [key, lane] : writesUnderway)
    if (lane->WaitEnded(writeWaitBound, waitBegan) != 0) SaveWriteLane::LetGo(std::move(lane));
  writesUnderway.clear();
  wholeSaveIssued.clear();
  snapshotCache.clear();
  current.clear();
  missing.clear();
  saveFilePath.clear();
  pendingSaveWrites.clear();
}

void SetSaveFreeSpaceProbe(SaveFreeSpaceFn fn) { freeSpaceProbe = fn; }
void SetSaveWriteProgressProbe(SaveWriteProgressFn fn) { writeProgressProbe = fn; }

uint64_t SaveFileTime(const std::string& fullPath) {
  std::string onDisk;
  struct stat info {};
  if (!FindSaveFileOnDisk(fullPath, onDisk) || ::lstat(onDisk.c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000ull +
         static_cast<uint64_t>(info.st_mtim.tv_nsec);
}

namespace {

SaveFreeSpaceFn CurrentFreeSpaceProbe() { return freeSpaceProbe ? freeSpaceProbe : FileSystemFreeSpace; }

std::string ReportLocation(int reportMode) {
  if (reportMode == kSaveReportNone) return std::string();
  return reportMode == kSaveReportFlush
             ? std::string(LookUpMessage(L"セーブデータへの変数の書き込み(フレーム終了時処理)"))
             : ProcessingLocation(false);
}

void ReportFailedWrite(AtomicWriteResult outcome, const std::string& fullPath, int reportMode,
                       const std::string& location) {
  if (reportMode == kSaveReportNone) return;
  if (outcome == AtomicWriteResult::kDiskFull) {
    ReportError(false, LookUpMessage(L"セーブ処理エラー：ハードディスク容量が足りませんでした"),
                LookUpMessage(L"不要なデータを削除して、ファイル容量を増やしてください"), location);
  } else {
    ReportUnusableSaveFile(fullPath, location);
  }
}

// A job for an image of the path's file; null (with the report made) when the image could
// not be made.
std::unique_ptr<SaveWriteJob> PrepareWrite(SaveManager& m, int reportMode, const std::string& fullPath,
                                           SaveImage image) {
  // The folder is made in the frame (the game may put files beside the save at once), part by
  // part without following a link; one that cannot be made fails the write, which reports it.
  MakeSaveFolders(fullPath);
  m.pendingSaveWrites[fullPath] = 0;
  if (!image) {
    ReportFailedWrite(AtomicWriteResult::kCannotWrite, fullPath, reportMode, ReportLocation(reportMode));
    return nullptr;
  }
  return std::make_unique<SaveWriteJob>(fullPath, std::move(image), SaveModeForSetting(SaveEncodingSetting),
                                        CurrentFreeSpaceProbe(), writeProgressProbe, reportMode,
                                        ReportLocation(reportMode));
}

// The image of a snapshot: the one it still holds, or its parts serialised.
SaveImage ImageOf(const SaveSnapshot& snapshot) {
  if (snapshot.PendingImage()) return snapshot.PendingImage();
  return SerializeImage([&] { snapshot.Write(); });
}

// Settles the saves of the lane that have ended, oldest first: a failure is reported from
// where its save began; a success puts the file there, and marks the snapshot as the file's
// only for the newest save issued (an older one's file is not what the snapshot holds).
// Answers false when the newest save was among them and failed. The lane is not touched
// once its ended saves are taken: a report may settle it meanwhile.
bool SettleJobs(SaveManager& m, const std::string& key, uint64_t newest,
                const std::vector<std::unique_ptr<SaveWriteJob>>& ended, bool snapshotReadFromFile = false) {
  bool newestWritten = true;
  for (const std::unique_ptr<SaveWriteJob>& job : ended) {
    if (job->Replaced()) continue;  // never written: nothing to tell
    const AtomicWriteResult outcome = job->Outcome();
    if (outcome != AtomicWriteResult::kWritten) {
      if (job->turn == newest) newestWritten = false;
      ReportFailedWrite(outcome, job->fullPath, job->reportMode, job->location);
      continue;
    }
    ClearFolderListingCache();  // a listing kept while the file was on its way lacks it
    m.missing[key] = false;
    if (job->turn == newest && snapshotReadFromFile) {
      m.current[key] = false;  // the snapshot holds an older save than the file now
    } else if (job->turn == newest) {
      m.current[key] = true;
      SaveSnapshot& snapshot = m.SnapshotEntry(key);
      snapshot.hasData = true;
      snapshot.fileTime = SaveFileTime(job->fullPath);
    }
  }
  return newestWritten;
}

bool SettleEnded(SaveManager& m, const std::string& key, SaveWriteLane& lane) {
  const uint64_t newest = lane.NewestTurn();
  const bool snapshotReadFromFile = lane.snapshotReadFromFile;
  return SettleJobs(m, key, newest, lane.TakeEnded(), snapshotReadFromFile);
}

void ReportUnfinishedWrite(const std::string& fullPaths, bool quitting) {
  const std::string message = LookUpMessage(L"セーブデータの書き込みが終わりませんでした");
  if (!quitting) {
    ReportError(false, message, fullPaths, ProcessingLocation(false));
    return;
  }
  // On the way out no box is shown, whatever ends the run (a signal, the window closed): the
  // saves lost are told on stderr as well as in the log.
  ReportErrorInAnyScene(false, message, fullPaths, std::string());
  std::fprintf(stderr, "player: %s\n%s\n", message.c_str(), HideGameFolder(fullPaths).c_str());
  std::fflush(stderr);
}

}  // namespace

bool SaveManager::WriteFile(int reportMode, const std::string& fullPath) {
  const std::string key = LowerCased(fullPath);
  // A command whose mark has landed writes after the saves it waited for, never waiting for
  // those issued after its mark.
  if (lookMark && lookMark->key == key && SaveWritesLanded(*lookMark)) SettleWriteNotToFollow(key);
  else SettleWrite(key);
  if (!IssueWrite(reportMode, fullPath, ImageOf(SnapshotEntry(key)))) return false;
  return SettleWrite(key);
}

bool SaveManager::WriteImage(int reportMode, const std::string& fullPath, SaveImage image) {
  if (!StartWriteImage(reportMode, fullPath, std::move(image))) return false;
  return SettleWrite(LowerCased(fullPath));
}

void SaveManager::SettleWriteNotToFollow(const std::string& key) {
  auto underway = writesUnderway.find(key);
  if (underway == writesUnderway.end()) return;
  if (underway->second->Done()) {
    SettleWrite(key);
    return;
  }
  SettleEnded(*this, key, *underway->second);
}

bool SaveManager::StartWriteImage(int reportMode, const std::string& fullPath, SaveImage image) {
  const std::string key = LowerCased(fullPath);
  SettleWriteNotToFollow(key);
  if (!IssueWrite(reportMode, fullPath, std::move(image))) return false;
  wholeSaveIssued[key] = savesIssued;
  return true;
}

bool SaveManager::IssueWrite(int reportMode, const std::string& fullPath, SaveImage image) {
  const std::string key = LowerCased(fullPath);
  std::unique_ptr<SaveWriteJob> job = PrepareWrite(*this, reportMode, fullPath, std::move(image));
  if (!job) return false;
  std::unique_ptr<SaveWriteLane>& lane = writesUnderway[key];
  // A lane made afresh follows saves of the file that have all been settled.
  if (!lane) lane = std::make_unique<SaveWriteLane>(fullPath, savesIssued);
  job->turn = ++savesIssued;
  lane->snapshotReadFromFile = false;
  lane->Issue(std::move(job));
  return true;
}

bool SaveManager::SettleWrite(const std::string& key) {
  auto it = writesUnderway.find(key);
  if (it == writesUnderway.end()) return true;
  SaveWriteLane& lane = *it->second;
  const uint64_t stuck = lane.WaitEnded(writeWaitBound, SaveWriteLane::Clock::now());
  if (stuck != 0) {
    const bool tell = lane.reportedStuckTurn != stuck;
    lane.reportedStuckTurn = stuck;
    const std::string fullPath = lane.fullPath;
    SettleEnded(*this, key, lane);
    if (tell) ReportUnfinishedWrite(fullPath, false);
    return false;
  }
  // Out of the table before settling: a report made while settling may look at saves.
  std::unique_ptr<SaveWriteLane> ended = std::move(it->second);
  writesUnderway.erase(it);
  return SettleEnded(*this, key, *ended);
}

void SaveManager::SettleEndedWrites() {
  std::vector<std::string> keys;
  for (const auto& entry : writesUnderway) keys.push_back(entry.first);
  for (const std::string& key : keys) SettleWriteNotToFollow(key);
}

void SaveManager::WaitForWritesUnderway() {
  const SaveWriteLane::Clock::time_point waitBegan = SaveWriteLane::Clock::now();
  for (const auto& entry : writesUnderway) entry.second->WaitEnded(writeWaitBound, waitBegan);
}

void SaveManager::SettleWritesTouching(const std::string& relativeName) {
  if (writesUnderway.empty()) return;
  std::vector<std::string> touched;
  for (const auto& [key, job] : writesUnderway)
    if (WriteTouchedBy(job->relativeName, relativeName)) touched.push_back(key);
  for (const std::string& key : touched) SettleWrite(key);
}

void SaveManager::ForgetSnapshots() {
  std::erase_if(snapshotCache, [this](const auto& entry) { return !writesUnderway.contains(entry.first); });
  std::erase_if(current, [this](const auto& entry) { return !writesUnderway.contains(entry.first); });
  std::erase_if(missing, [this](const auto& entry) { return !writesUnderway.contains(entry.first); });
}

bool SaveManager::SettleAllWrites() {
  bool allWritten = true;
  std::string unfinished;
  // Every write gets the bound from here, and as long again after each step it makes.
  const SaveWriteLane::Clock::time_point waitBegan = SaveWriteLane::Clock::now();
  while (!writesUnderway.empty()) {
    auto it = writesUnderway.begin();
    const std::string key = it->first;
    if (it->second->WaitEnded(writeWaitBound, waitBegan) == 0) {
      allWritten = SettleWrite(key) && allWritten;
      continue;
    }
    // A write that does not end: what ended before it is settled, the rest given up.
    std::unique_ptr<SaveWriteLane> stuck = std::move(it->second);
    writesUnderway.erase(it);
    allWritten = false;
    if (!unfinished.empty()) unfinished += "\n";
    unfinished += stuck->fullPath;
    SettleEnded(*this, key, *stuck);
    SaveWriteLane::LetGo(std::move(stuck));
  }
  if (!unfinished.empty()) ReportUnfinishedWrite(unfinished, true);
  return allWritten;
}

namespace {

bool Save(int slot, const std::string& name, bool inBackground) {
  if (ReplayPlaying) return true;
  SavePath path;
  if (!NameSavePath(slot, name, path)) {
    if (TestPlayFlag)
      ReportError(true, LookUpMessage(L"[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                  LookUpMessage(L"ゲームフォルダ外部にはファイル出力できません。"), ProcessingLocation(false));
    return false;
  }
  SaveManager& m = LiveSaveManager;
  // The write underway holds its own image: the snapshot may take the newer game at once.
  // A write that is settled here is settled before the snapshot and its flags take the newer
  // save, so that its success never marks the newer save as written.
  if (inBackground) m.SettleWriteNotToFollow(path.key);
  else m.SettleWrite(path.key);
  // A file at the name that cannot be read, or is not a save file at all, is a save the
  // player would lose: it is reported and left as it is, and nothing of the save is made.
  if (LookAtSaveFile(path.fullPath) == SaveFileFound::kUnusable) {
    m.current[path.key] = false;
    ReportUnusableSaveFile(path.fullPath);
    return false;
  }
  // One image of the live game serves both the file and the snapshot, which reads its parts
  // from it only when they are asked for; no second copy of the game is made in the frame.
  SaveImage image = SerializeImage(WriteLiveBody);
  SaveSnapshot& snapshot = m.SnapshotEntry(path.key);
  if (image) {
    snapshot.TakeImage(image);

  } else {
    snapshot.CopyFromLive();  // the snapshot keeps the state it was to write
  }
  // The snapshot now holds the live game, not the file: until the write succeeds, reads of
  // the slot go to the file, so a failed save never answers the state it could not write
  // (see docs/departures.md).
  m.current[path.key] = false;
  SetLastSaveSlot(slot);
  return inBackground ? m.StartWriteImage(kSaveReportLocation, path.fullPath, std::move(image))
                      : m.WriteImage(kSaveReportLocation, path.fullPath, std::move(image));
}

}  // namespace

SaveWritesMark MarkSaveWrites(int slot, const std::string& name) {
  SaveWritesMark mark;
  SavePath path;
  if (!NameSavePath(slot, name, path)) return mark;
  mark.key = path.key;
  mark.issued = LiveSaveManager.savesIssued;
  const auto underway = LiveSaveManager.writesUnderway.find(path.key);
  if (underway != LiveSaveManager.writesUnderway.end()) mark.turn = underway->second->NewestTurn();
  return mark;
}

bool SaveWritesLanded(const SaveWritesMark& mark) {
  if (mark.turn == 0) return true;
  const auto underway = LiveSaveManager.writesUnderway.find(mark.key);
  return underway == LiveSaveManager.writesUnderway.end() || underway->second->LandedTurn() >= mark.turn;
}

bool SaveIssuedAfter(const SaveWritesMark& mark) {
  const auto save = LiveSaveManager.wholeSaveIssued.find(mark.key);
  return !mark.key.empty() && save != LiveSaveManager.wholeSaveIssued.end() && save->second > mark.issued;
}

SaveLookAfterMark::SaveLookAfterMark(const SaveWritesMark& mark) : outer_(LiveSaveManager.lookMark) {
  LiveSaveManager.lookMark = &mark;
}
SaveLookAfterMark::~SaveLookAfterMark() { LiveSaveManager.lookMark = outer_; }

bool SaveGame(int slot, const std::string& name) { return Save(slot, name, false); }
bool StartSaveGame(int slot, const std::string& name) { return Save(slot, name, true); }

namespace {

// Renames without ever replacing a file.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: link the new name, drop the old one.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  return false;
}

constexpr int kRenameAttempts = 32;

}  // namespace

std::string RenameSaveAside(const std::string& fullPath, const std::string& ending) {
  // The file as the walk finds it: never one behind a link.
  std::string onDisk;
  if (!FindSaveFileOnDisk(fullPath, onDisk)) return std::string();
  std::string target = onDisk + ending;
  for (int attempt = 0; attempt < kRenameAttempts; ++attempt, target += "x") {
    if (RenameWithoutReplacing(onDisk, target)) return target;
    if (errno != EEXIST) break;  // not a name clash: another name will not help
  }
  return std::string();
}

std::string RenameBrokenSave(const std::string& fullPath) {
  const std::string renamed = RenameSaveAside(fullPath, ".broken");
  ReportError(true, LookUpMessage(L"セーブデータが破損しています、.brokenファイルに置き換えました"),
              renamed.empty() ? fullPath : renamed, "");
  return renamed;
}
